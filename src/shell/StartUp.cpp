#include "shell/StartUp.h"

#include "capture/TfrmCapture.h"
#include "data/Consts.h"
#include "data/MessageBoxes.h"
#include "data/TdmMain.h"
#include "data/TfrmPublic_Progress.h"
#include "platform/desktop/FileTypeRegistration.h"
#include "platform/desktop/SingleInstance.h"
#include "shell/DateFormatGuard.h"
#include "shell/TfrmQuireMain.h"

#include <QCoreApplication>

StartUp::StartUp(Options options) : m_options(std::move(options)) {
    if (m_options.appFolder.isEmpty())
        m_options.appFolder = QCoreApplication::applicationDirPath();
}

StartUp::~StartUp() {
    m_progress.reset();
    m_capture.reset();
    m_main.reset();
    m_dm.reset();
    m_guard.reset();
}

StartUp::Outcome StartUp::create() {
    if (m_options.singleInstance) {
        m_guard = std::make_unique<SingleInstance>(Consts::SingleInstanceName);
        // A second copy ends here, before it creates or writes anything.
        if (!m_guard->claim())
            return Outcome::SecondCopy;
    }
    if (m_options.registerFileType) {
        try {
            RegisterFileType({QStringLiteral(".rvf"), QStringLiteral("Mindora_Quire.rvf"),
                              QStringLiteral("思笺文件格式"), QCoreApplication::applicationFilePath(), 0});
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("思笺文件格式（.rvf）关联失败：%1\n请以管理员身份运行本程序后再试。")
                          .arg(QString::fromUtf8(e.what())));
        }
    }
    SystemDateFormatLayer systemLayer;
    DateFormatLayer& layer = m_options.dateLayer ? *m_options.dateLayer : systemLayer;
    if (!EnsureShortDateFormat(layer, m_options.appFolder))
        return Outcome::Relaunched;

    m_dm = std::make_unique<TdmMain>(m_options.appFolder);
    m_main = std::make_unique<TfrmQuireMain>();
    m_capture = std::make_unique<TfrmCapture>();
    m_progress = std::make_unique<TfrmPublic_Progress>(m_main.get());
    if (m_guard)
        QObject::connect(m_guard.get(), &SingleInstance::restoreRequested, m_main.get(),
                         &TfrmQuireMain::restoreAndRaise);
    return Outcome::Run;
}
