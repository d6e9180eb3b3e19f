#pragma once

#include "core/AppPath.h"

#include <QString>
#include <memory>
#include <optional>

class CaptureCommands;
class DateFormatLayer;
class SingleInstance;
class TdmMain;
class TfrmCapture;
class TfrmPublic_Progress;
class TfrmQuireMain;

// The program body from the single-instance guard to the shutdown, in the designed order.
class StartUp {
public:
    struct Options {
        QString appFolder;                    // the program folder; the executable's own by default
        DateFormatLayer* dateLayer = nullptr; // the system's by default
        bool registerFileType = true;
        bool singleInstance = true;
        bool deferModules = true; // the tiles show first, the modules are built right after
        // A capture to start (tag 0, 2 or 4) before the main window is shown (see showMainWindow);
        // a second copy passes it to the running one instead.
        int captureTag = -1;
        // A picture or PDF file to make a question of once the main window is shown; a second
        // copy passes it to the running one instead.
        QString importFile{};
    };

    // What a later copy asks of the running one for an import, and the file it names; the path is
    // URL-encoded so that the request stays one line without blanks.
    static QString ImportRequest(const QString& file);
    static std::optional<QString> ImportFileOf(const QString& request);

    explicit StartUp(Options options);
    // Destroys each part before what it uses; the data module writes the configuration last.
    ~StartUp();

    enum class Outcome { Run, SecondCopy, Relaunched };
    // Guard, file type, date format, then dmMain, main window, capture window, progress window.
    Outcome create();
    TfrmQuireMain* mainWindow() const { return m_main.get(); }
    // Shows the main window maximised; with a capture asked for, the capture runs first, on the
    // screen as the pupil left it, and the window then waits minimised. With an import asked for,
    // the input module shows the new question.
    void showMainWindow();
    TdmMain* dataModule() const { return m_dm.get(); }
    CaptureCommands* captureCommands() const { return m_capture.get(); }

private:
    Options m_options;
    QString m_programFolder;  // where the executable is, for a relaunch
    ProgramFolders m_folders; // located when no folder was given

    std::unique_ptr<SingleInstance> m_guard;
    std::unique_ptr<TdmMain> m_dm;
    std::unique_ptr<TfrmQuireMain> m_main;
    void wireCommands();
    void wireRequests();
    // The input module on the screen with the file imported into it.
    void importFile(const QString& file);
    std::unique_ptr<TfrmCapture> m_captureWindow;
    std::unique_ptr<CaptureCommands> m_capture;
    std::unique_ptr<TfrmPublic_Progress> m_progress;
};
