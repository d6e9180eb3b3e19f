#pragma once

#include <QImage>
#include <QTextBrowser>

// The help document in a window of our own, for desktops that name no browser for HTML: its
// pictures come from beside the file and are fitted to the window's width, and links inside the
// help are followed here.
class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("工作流程");

    explicit HelpWindow(const QString& file, QWidget* parent = nullptr);
    // A picture of the help as loaded from beside the file (null when it is missing).
    QImage picture(const QString& name) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    bool scrollToSection(const QString& anchor);
    void separatePictures();
    void fitPictures();

    int m_fittedWidth = -1;
};
