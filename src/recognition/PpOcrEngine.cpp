#include "recognition/PpOcrEngine.h"

#include "recognition/PpOcrBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace {
const char* const kModuleName = "libquire_ppocr.so";

// The module, opened once and kept for the rest of the run (the models it made live in it).
PpOcrCreate openModule() {
    static PpOcrCreate create = nullptr;
    if (create)
        return create;
    const QDir program(QCoreApplication::applicationDirPath());
    QStringList candidates;
    const QString configured = qEnvironmentVariable("QUIRE_PPOCR_MODULE");
    if (!configured.isEmpty())
        candidates << configured;
    candidates << program.filePath(QString::fromLatin1(kModuleName))
               << QDir::cleanPath(program.filePath(QStringLiteral("../lib/quiredesk/") +
                                                   QString::fromLatin1(kModuleName)));
    QString why;
    for (const QString& file : candidates) {
        if (!QFileInfo::exists(file))
            continue;
        void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            why = QString::fromLocal8Bit(dlerror());
            continue;
        }
        if (auto* entry = reinterpret_cast<PpOcrCreate>(dlsym(handle, "quire_ppocr_create"))) {
            create = entry;
            return create;
        }
        why = file + QStringLiteral(" has no entry point");
        dlclose(handle);
    }
    throw OcrEngine::Refused(why.isEmpty()
                                 ? std::string("the PP-OCR module ") + kModuleName + " is not installed"
                                 : "the PP-OCR module cannot be opened: " + why.toStdString());
}
} // namespace

PpOcrEngine::PpOcrEngine(QString modelFolder)
    : m_folder(modelFolder.isEmpty() ? ModelFolder() : std::move(modelFolder)) {}

PpOcrEngine::~PpOcrEngine() = default;

QString PpOcrEngine::ModelFolder() {
    const QString configured = qEnvironmentVariable("QUIRE_PPOCR_MODELS");
    if (!configured.isEmpty())
        return configured;
    const QDir program(QCoreApplication::applicationDirPath());
    const QString beside = program.filePath(QStringLiteral("ppocr"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(program.filePath(QStringLiteral("../share/quiredesk/ppocr")));
}

bool PpOcrEngine::modelsPresent() const {
    const QDir folder(m_folder);
    return folder.exists(QString::fromLatin1(DetectorFile)) && folder.exists(QString::fromLatin1(KeysFile)) &&
           !folder.entryList({QStringLiteral("rec_*.onnx")}, QDir::Files).isEmpty();
}

void PpOcrEngine::load() {
    if (m_loaded)
        return;
    if (!modelsPresent())
        throw OcrEngine::Refused("no PP-OCR models in " + m_folder.toStdString());
    m_models.reset(openModule()(m_folder));
    m_loaded = true;
}

OcrPage PpOcrEngine::Recognize(const QImage& picture) {
    if (picture.isNull())
        throw OcrEngine::Refused("empty picture");
    load();
    return m_models->Recognize(picture);
}
