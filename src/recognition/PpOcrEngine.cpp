/*
 * Finds PP-OCR's model folder, checks that its files are there and loads the models through a
 * module opened on first use. Recognize loads lazily, so the first call bears the cost, and each
 * failure reaches the caller as OcrEngine::Refused.
 */
#include "recognition/PpOcrEngine.h"

#include "core/ProgramModule.h"
#include "recognition/PpOcrBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
PpOcrCreate openModule() {
    try {
        return reinterpret_cast<PpOcrCreate>(
            ProgramModule::entryPoint("libquire_ppocr.so", "QUIRE_PPOCR_MODULE", "quire_ppocr_create"));
    } catch (const ProgramModule::Missing& missing) {
        // Converted so that a missing module is reported like missing models.
        throw OcrEngine::Refused(missing.what());
    }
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
    // m_loaded is set only after the module's create call returns, so a failed load leaves the
    // engine unloaded and a later call tries again.
    m_models.reset(openModule()(m_folder));
    m_loaded = true;
}

OcrPage PpOcrEngine::Recognize(const QImage& picture) {
    // Checked before load, so an empty picture is refused without paying for the models.
    if (picture.isNull())
        throw OcrEngine::Refused("empty picture");
    load();
    return m_models->Recognize(picture);
}
