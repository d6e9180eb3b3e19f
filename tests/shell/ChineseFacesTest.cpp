// Han characters in their Simplified Chinese forms whatever the pupil's locale. This program runs
// with fontconfig told the language is English (FC_LANG=en): there Noto CJK's Japanese forms come
// first, and the faces the documents name (宋体, 新宋体, 黑体) match DejaVu Sans.
#include "capture/TfraCuoTi.h"
#include "capture/TfraModuleInput.h"
#include "common/TestSupport.h"
#include "shell/TfrmQuireMain.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {
// 直 is drawn differently in the Japanese and the Chinese designs.
QImage glyph(QFont font) {
    font.setPixelSize(48);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("直"));
    return image;
}

const QString kSerifSC = QStringLiteral("Noto Serif CJK SC");
const QString kSansSC = QStringLiteral("Noto Sans CJK SC");
} // namespace

TEST(ChineseFaces, TheMainWindowAndItsDocumentsDrawHanInTheSimplifiedForms) {
    ASSERT_EQ(qgetenv("FC_LANG"), "en");
    // The check can fail: the forms differ, and without help the document faces are not Chinese.
    ASSERT_NE(glyph(QFont(kSerifSC)), glyph(QFont(QStringLiteral("Noto Serif CJK JP"))));
    ASSERT_NE(glyph(QFont(kSansSC)), glyph(QFont(QStringLiteral("Noto Sans CJK JP"))));

    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    TfrmQuireMain window;
    window.show();
    QImage capture(120, 60, QImage::Format_RGB32);
    capture.fill(Qt::white);
    window.fraModuleInput->CaptureBMP(capture, 0);
    TfraCuoTi* item = window.fraModuleInput->CurItem();
    ASSERT_NE(item, nullptr);

    // The pupil types keywords and looks at the preview: headings in 黑体, values in 宋体.
    item->txtEdtDescription->setFocus();
    QInputMethodEvent typed; // Chinese arrives from the input method as a committed string
    typed.setCommitString(QStringLiteral("直线方程"));
    QApplication::sendEvent(item->txtEdtDescription, &typed);
    ASSERT_TRUE(item->Description().endsWith(QStringLiteral("直线方程"))); // after the capture's date
    item->Preview();
    int hanFragments = 0;
    for (QTextBlock block = item->richEdtPreview->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() ||
                !fragment.text().contains(QRegularExpression(QStringLiteral("\\p{Han}"))))
                continue;
            ++hanFragments;
            const QFont font = fragment.charFormat().font();
            const QString face = QFontInfo(font).family();
            EXPECT_TRUE(face == kSerifSC || face == kSansSC)
                << fragment.text().toStdString() << " in " << face.toStdString();
            EXPECT_EQ(glyph(font), glyph(QFont(face))) << fragment.text().toStdString();
        }
    EXPECT_GE(hanFragments, 2); // a heading and the keywords
    struct Case {
        const char* family;
        QString face;
    };
    for (const Case& c : {Case{"宋体", kSerifSC}, Case{"新宋体", kSerifSC}, Case{"黑体", kSansSC}}) {
        const QFont named(QString::fromUtf8(c.family));
        EXPECT_EQ(QFontInfo(named).family(), c.face) << c.family;
        EXPECT_EQ(glyph(named), glyph(QFont(c.face))) << c.family;
    }
    // The window's own captions, and a widget left at the desktop's default family.
    EXPECT_EQ(glyph(window.font()), glyph(QFont(kSansSC)));
    EXPECT_EQ(glyph(QGuiApplication::font()), glyph(QFont(kSansSC)));
}
