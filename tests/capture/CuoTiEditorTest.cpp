// The question editor frame over a real encrypted notebook: fresh state, saving and loading,
// pictures, preview and pages.
#include "capture/TfraCuoTi.h"
#include "common/JoinedCaptures.h"
#include "common/TestSupport.h"
#include "core/AppError.h"
#include "core/CompactPng.h"
#include "core/DataAccess.h"
#include "core/Query.h"
#include "core/TIniOptions.h"
#include "platform/imageview/ImageView.h"
#include "platform/imaging/PictureBytes.h"
#include "platform/imaging/PictureLimits.h"
#include "ui/TdmMain.h"

#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A page of a test paper: paper tone, a few strokes and some colour, so that encoding has work.
QImage examPicture(int w, int h, QColor ink = Qt::black) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(236, 232, 220));
    QPainter p(&img);
    p.setPen(QPen(ink, 3));
    for (int y = 20; y < h - 10; y += 30)
        p.drawLine(10, y, w - 10 - (y % 70), y + (y % 7));
    p.fillRect(QRect(w / 3, h / 3, w / 4, h / 4), QColor(200, 40, 40));
    p.end();
    return img;
}

QImage opaque(const QImage& img) {
    return img.convertToFormat(QImage::Format_RGB32);
}

class EditorTest : public ::testing::Test {
protected:
    TestProgramFolder folder;
    TdmMain dm{folder.path()};

    std::unique_ptr<TfraCuoTi> newFrame() {
        auto f = std::make_unique<TfraCuoTi>();
        f->setTiMuID(NewID());
        f->setMuLuID(QStringLiteral("-1"));
        f->InitLayout();
        f->resize(900, 700);
        return f;
    }
    std::unique_ptr<Query> row(const QString& id) {
        return OpenQuery(QStringLiteral("select * from TiMu where TiMuID = ?"), {id});
    }
    int rowCount() {
        return OpenQuery(QStringLiteral("select count(*) as n from TiMu"))
            ->field(QStringLiteral("n"))
            .toInt();
    }
};

QList<QTextImageFormat> images(const QTextDocument& doc) {
    QList<QTextImageFormat> found;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                found << it.fragment().charFormat().toImageFormat();
    return found;
}
} // namespace

TEST_F(EditorTest, AFreshFrameHasItsStartingValues) {
    auto f = newFrame();
    EXPECT_EQ(f->Level(), 1);
    EXPECT_EQ(f->FenShu(), 0.5);
    EXPECT_EQ(f->TiXing(), "");
    EXPECT_EQ(f->YuanYin(), "");
    EXPECT_EQ(f->Description(), QDate::currentDate().toString("yyyy-MM-dd") + QStringLiteral("采集"));
    EXPECT_EQ(f->State(), otNone);
    EXPECT_EQ(f->ops().hobj(), -1);
    EXPECT_FALSE(f->Exist());
    EXPECT_EQ(f->pcCuoTi->currentWidget(), f->tsCuoTi);
    EXPECT_EQ(f->CurImg(), f->imgTiMu);
    EXPECT_EQ(f->PaiBan(), 0);
    f->setPaiBan(7);
    EXPECT_EQ(f->PaiBan(), 0);
    for (ImageView* v : f->imageViews()) {
        EXPECT_TRUE(v->image().isEmpty());
        EXPECT_EQ(v->image().undoLimit(), 5);
    }
    // The type and reason boxes offer the shared lists of the data module.
    EXPECT_EQ(f->cbbTiXing->count(), dm.cbbItemTiXing.rowCount());
    EXPECT_GT(f->cbbYuanYin->count(), 0);
    EXPECT_EQ(f->spinEdtLevel->maximum(), 1000);
    EXPECT_EQ(f->richEdtTiMu->document()->defaultFont().pixelSize(), 16);
}

TEST_F(EditorTest, SavingANewFrameTwiceInsertsOnceThenUpdatesTheSameRow) {
    auto f = newFrame();
    const int before = rowCount();
    f->setTiXing(QStringLiteral("选择"));
    f->Save(QStringLiteral("DIR-A"));
    EXPECT_TRUE(f->Exist());
    EXPECT_EQ(f->MuLuID(), "DIR-A");
    f->setTiXing(QStringLiteral("填空"));
    f->Save(QStringLiteral("DIR-B")); // a stored question ignores the directory
    EXPECT_EQ(rowCount(), before + 1);
    auto q = row(f->TiMuID());
    EXPECT_EQ(q->text("JieGouID"), "DIR-A");
    EXPECT_EQ(q->text("PosID"), f->TiMuID());
    EXPECT_EQ(q->text("TiXing"), "填空");
    EXPECT_EQ(q->field("LeiXing").toInt(), 0);

    // PosID is the library's order: a later save must not put the question back in its place.
    ExecSQL(QStringLiteral("update TiMu set PosID = 'moved' where TiMuID = ?"), {f->TiMuID()});
    f->Save(QStringLiteral("DIR-A"));
    EXPECT_EQ(row(f->TiMuID())->text("PosID"), "moved");
}

TEST_F(EditorTest, AnEmptyAnswerPageIsStoredAsNullAndLoadsBlank) {
    auto f = newFrame();
    f->imgTiMu->image().setImage(examPicture(300, 200));
    f->Save(QStringLiteral("D"));
    auto q = row(f->TiMuID());
    EXPECT_FALSE(q->field("Pic_TiMu").isNull());
    // Stored compressed: a page of strokes takes a fraction of its raw pixels.
    EXPECT_LT(q->field("Pic_TiMu").toByteArray().size(), 300 * 200 * 3 / 4);
    EXPECT_TRUE(q->field("Pic_DaAn").isNull());
    EXPECT_TRUE(q->field("Pic_Annex").isNull());

    auto g = newFrame();
    g->LoadTiMu(f->TiMuID());
    EXPECT_TRUE(g->imgDaAn->image().isEmpty());
    EXPECT_EQ(g->imgTiMu->image().size(), QSize(300, 200));
}

TEST_F(EditorTest, SavingWhileErasingStoresNoBrushAndDropsTheTool) {
    auto f = newFrame();
    f->show();
    QImage black(200, 120, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    f->imgTiMu->image().setImage(black);
    f->ops().Eraser(40);
    ASSERT_EQ(f->State(), otEraser);
    ASSERT_EQ(f->imgTiMu->image().layerCount(), 2); // the white disc rides on its own layer
    f->Save(QStringLiteral("D"));
    EXPECT_EQ(f->State(), otNone);
    EXPECT_EQ(f->imgTiMu->image().layerCount(), 1);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(row(f->TiMuID())->field("Pic_TiMu").toByteArray()));
    EXPECT_EQ(stored.size(), QSize(200, 120));
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            ASSERT_EQ(qGray(stored.pixel(x, y)), 0) << x << "," << y;
}

TEST_F(EditorTest, AQuestionRoundTripsThroughTheEncryptedNotebook) {
    auto f = newFrame();
    f->imgTiMu->image().setImage(examPicture(640, 300));
    f->imgDaAn->image().setImage(examPicture(333, 111, Qt::blue));
    f->imgAnnex->image().setImage(examPicture(90, 500, Qt::darkGreen));
    // A pasted piece still on its own layer and an arrow not yet drawn in are part of the picture.
    f->imgTiMu->image().addLayer(examPicture(50, 40, Qt::red), QPoint(20, 30));
    VectorObject arrow;
    arrow.kind = VectorObject::Kind::Line;
    arrow.style.penWidth = 4;
    arrow.points = QPolygonF({QPointF(5, 5), QPointF(200, 150)});
    f->imgTiMu->image().addObject(arrow);
    const QImage expectedTiMu = opaque(f->imgTiMu->image().flattenedCopy());

    f->setLevel(37);
    f->setTiXing(QStringLiteral("自定义题型"));
    f->setYuanYin(QStringLiteral("粗心'大意"));
    f->setDescription(QStringLiteral("它's 关键字"));
    f->setFenShu(12.5);
    f->setTxt_TiMu(QStringLiteral("第一行：求 f'(x)\r\n第二行 'quoted'"));
    f->setTxt_DaAn(QStringLiteral("答：x = 2\r\n\r\n（空行之后）"));
    f->setTxt_Annex(QStringLiteral("补充一\r\n补充二"));
    f->Save(QStringLiteral("DIR-R"));

    auto g = newFrame();
    g->LoadTiMu(f->TiMuID());
    EXPECT_EQ(g->TiMuID(), f->TiMuID());
    EXPECT_EQ(g->MuLuID(), "DIR-R");
    EXPECT_TRUE(g->Exist());
    EXPECT_EQ(g->Level(), 37);
    EXPECT_EQ(g->TiXing(), f->TiXing());
    EXPECT_EQ(g->YuanYin(), QStringLiteral("粗心'大意"));
    EXPECT_EQ(g->Description(), f->Description());
    EXPECT_EQ(g->FenShu(), 12.5);
    EXPECT_EQ(g->Txt_TiMu(), QStringLiteral("第一行：求 f'(x)\r\n第二行 'quoted'"));
    EXPECT_EQ(g->Txt_DaAn(), f->Txt_DaAn());
    EXPECT_EQ(g->Txt_Annex(), f->Txt_Annex());
    EXPECT_EQ(opaque(g->imgTiMu->image().flattenedCopy()), expectedTiMu);
    for (int i = 0; i < 3; ++i) {
        const QImage a = opaque(f->imageViews()[i]->image().flattenedCopy());
        const QImage b = opaque(g->imageViews()[i]->image().flattenedCopy());
        EXPECT_EQ(a, b) << "page " << i;
    }
}

TEST_F(EditorTest, EachPictureIsStoredInItsSmallestExactForm) {
    auto f = newFrame();
    f->imgTiMu->image().setImage(examPicture(640, 300));
    f->ops().PiaoBaiSingle(f->imgTiMu); // key 1: only black and white remain
    const QImage bleached = f->imgTiMu->image().bitmap();
    f->imgDaAn->image().setImage(examPicture(333, 111, Qt::blue)); // paper, ink and a red box
    const QImage answer = f->imgDaAn->image().bitmap();
    f->Save(QStringLiteral("D"));
    const auto q = row(f->TiMuID());
    const QByteArray question = q->field("Pic_TiMu").toByteArray();
    EXPECT_EQ(CompactPng::bitDepth(question), 1);
    EXPECT_TRUE(CompactPng::samePixels(QImage::fromData(question), bleached));
    const QByteArray daAn = q->field("Pic_DaAn").toByteArray();
    EXPECT_EQ(CompactPng::colourType(daAn), CompactPng::Palette);
    EXPECT_EQ(CompactPng::bitDepth(daAn), 8);
    EXPECT_TRUE(CompactPng::samePixels(QImage::fromData(daAn), opaque(answer)));
}

TEST_F(EditorTest, LoadingAMissingQuestionLeavesTheFrameNew) {
    auto f = newFrame();
    f->LoadTiMu(QStringLiteral("gone"));
    EXPECT_FALSE(f->Exist());
    EXPECT_EQ(f->TiMuID(), "gone");
    EXPECT_TRUE(f->imgTiMu->image().isEmpty());
}

TEST_F(EditorTest, FiveJoinedScreenCapturesLoadAndAreSavedBack) {
    // What every program does at its start, before the first picture is read.
    const int before = QImageReader::allocationLimit();
    PictureLimits::AllowJoinedPictures();
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(JoinedCaptures(5).save(&buffer, "PNG", 100));
    }
    ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID, Pic_TiMu) values (?,?,?,?)",
            {"big", "D", "big", png});
    auto f = newFrame();
    f->LoadTiMu(QStringLiteral("big"));
    EXPECT_EQ(f->imgTiMu->image().size(), QSize(3840, 10800));
    f->Save(f->MuLuID());
    const QImage stored = PictureBytes::decode(row("big")->field("Pic_TiMu").toByteArray());
    QImageReader::setAllocationLimit(before);
    EXPECT_EQ(stored.size(), QSize(3840, 10800));
}

// A picture the editor cannot read shows blank, and saving never puts that blank in its place.
TEST_F(EditorTest, AStoredPictureThatCannotBeReadIsSaidSoAndNeverWrittenOver) {
    QByteArray colourPng;
    {
        QBuffer buffer(&colourPng);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(opaque(examPicture(1000, 600)).save(&buffer, "PNG"));
    }
    const struct {
        const char* name;
        QByteArray bytes;
        int readerLimitMiB; // 0: as it is
    } cases[] = {
        {"larger than the readers take", colourPng, 1},
        {"cut off", colourPng.left(colourPng.size() / 3), 0},
        {"not a picture", QByteArray("just some bytes"), 0},
    };
    QByteArray answer;
    {
        QBuffer buffer(&answer);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(opaque(examPicture(200, 100)).save(&buffer, "PNG"));
    }
    const int before = QImageReader::allocationLimit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readerLimitMiB)
            QImageReader::setAllocationLimit(c.readerLimitMiB);
        const QString id = QString::fromLatin1(c.name);
        ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID, Pic_TiMu, Pic_DaAn) values (?,?,?,?,?)",
                {id, "D", id, c.bytes, answer});
        auto f = newFrame();
        QString told;
        AnswerBox(QMessageBox::Ok, &told);
        f->LoadTiMu(id);
        EXPECT_TRUE(told.startsWith(QStringLiteral("题目图片无法读取"))) << told.toStdString();
        EXPECT_TRUE(f->imgTiMu->image().isEmpty());
        EXPECT_EQ(f->imgDaAn->image().size(), QSize(200, 100));
        EXPECT_FALSE(f->isModified());

        f->setDescription(QStringLiteral("改过的说明"));
        f->Save(f->MuLuID());
        EXPECT_EQ(row(id)->field("Pic_TiMu").toByteArray(), c.bytes);
        EXPECT_EQ(row(id)->field("Description").toString(), QStringLiteral("改过的说明"));
        EXPECT_FALSE(row(id)->field("Pic_DaAn").isNull());

        // A new picture on that page is not written over the stored one either; the page says so
        // and stays unsaved.
        f->imgTiMu->image().setImage(examPicture(300, 200));
        told.clear();
        AnswerBox(QMessageBox::Ok, &told);
        f->Save(f->MuLuID());
        EXPECT_TRUE(told.startsWith(QStringLiteral("题目图片没有保存"))) << told.toStdString();
        EXPECT_EQ(row(id)->field("Pic_TiMu").toByteArray(), c.bytes);
        EXPECT_TRUE(f->isModified());
        QImageReader::setAllocationLimit(before);
    }
}

// A page opened on a stored question while the library changes the same row (a batch edit, another
// page): saving writes only what the pupil changed; the rest keeps the library's newer values,
// pictures too, and the page shows them afterwards.
TEST_F(EditorTest, SavingKeepsWhatTheLibraryChangedSinceThePageWasOpened) {
    auto f = newFrame();
    f->imgTiMu->image().setImage(examPicture(300, 200));
    f->imgDaAn->image().setImage(examPicture(200, 100, Qt::blue));
    f->setLevel(2);
    f->setTiXing(QStringLiteral("选择题"));
    f->Save(QStringLiteral("D"));
    const QString id = f->TiMuID();

    auto page = newFrame();
    page->LoadTiMu(id);
    // The library: a level up, another type, a newer question picture.
    MainNotebook().changeLevel({id}, +1).value();
    MainNotebook().changeProperties({id}, {QStringLiteral("TiXing=?"), {QStringLiteral("填空题")}}).value();
    const QImage newer = opaque(examPicture(120, 60, Qt::darkGreen));
    const QByteArray newerBytes = BitmapToStream(newer);
    ExecSQL(QStringLiteral("update TiMu set Pic_TiMu = ? where TiMuID = ?"), {newerBytes, id});
    // The pupil: the description, the answer text and the answer picture.
    page->setDescription(QStringLiteral("页上改的"));
    page->setTxt_DaAn(QStringLiteral("答案"));
    page->imgDaAn->image().setImage(examPicture(90, 90, Qt::red));
    EXPECT_EQ(page->changedFields(),
              TTiMu::Field::Description | TTiMu::Field::Txt_DaAn | TTiMu::Field::pic_DaAn);

    EXPECT_TRUE(page->Save(QString()));
    auto q = row(id);
    EXPECT_EQ(q->field("ChuCuo").toInt(), 3);
    EXPECT_EQ(q->text("TiXing"), QStringLiteral("填空题"));
    EXPECT_EQ(q->field("Pic_TiMu").toByteArray(), newerBytes); // not rewritten from the page
    EXPECT_EQ(q->text("Description"), QStringLiteral("页上改的"));
    EXPECT_EQ(q->text("NeiRong_DaAn"), QStringLiteral("答案"));
    EXPECT_EQ(QImage::fromData(q->field("Pic_DaAn").toByteArray()).size(), QSize(90, 90));
    // The page now shows the library's values beside its own, with nothing left to save.
    EXPECT_EQ(page->Level(), 3);
    EXPECT_EQ(page->TiXing(), QStringLiteral("填空题"));
    EXPECT_EQ(opaque(page->imgTiMu->image().flattenedCopy()), newer);
    EXPECT_EQ(page->Description(), QStringLiteral("页上改的"));
    EXPECT_FALSE(page->isModified());

    // Saved again without changes it writes nothing: a later library change stays too.
    MainNotebook().changeLevel({id}, +1).value();
    EXPECT_TRUE(page->Save(QString()));
    EXPECT_EQ(row(id)->field("ChuCuo").toInt(), 4);
    EXPECT_EQ(page->Level(), 4);
    // Both sides giving a field the same value is no disagreement: nothing is asked.
    MainNotebook().changeLevel({id}, +1).value();
    page->setLevel(5);
    EXPECT_TRUE(page->Save(QString()));
    EXPECT_EQ(row(id)->field("ChuCuo").toInt(), 5);
}

// A field the pupil changed on the page that the library changed differently meanwhile: the pupil
// decides which stays, or cancels the save of this question.
TEST_F(EditorTest, AFieldChangedOnBothSidesIsThePupilsChoice) {
    const struct Case {
        QMessageBox::StandardButton answer; // the buttons "用本页的", "用题库中的", "取消"
        bool saved;
        int storedLevel;
        int shownLevel;
        QString storedType;
    } cases[] = {
        {QMessageBox::Save, true, 7, 7, QStringLiteral("改过")},
        {QMessageBox::Discard, true, 5, 5, QStringLiteral("改过")},
        {QMessageBox::Cancel, false, 5, 7, QStringLiteral("原来")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        auto f = newFrame();
        f->setLevel(2);
        f->setTiXing(QStringLiteral("原来"));
        f->Save(QStringLiteral("D"));
        auto page = newFrame();
        page->LoadTiMu(f->TiMuID());
        ExecSQL(QStringLiteral("update TiMu set ChuCuo = 5 where TiMuID = ?"), {f->TiMuID()});
        page->setLevel(7);
        page->setTiXing(QStringLiteral("改过"));
        QString asked;
        AnswerBox(c.answer, &asked);
        EXPECT_EQ(page->Save(QString()), c.saved);
        EXPECT_EQ(asked,
                  QStringLiteral("题目在题库中也被修改过（层级），与本页的修改不同。\n要保留哪一份？"));
        auto q = row(f->TiMuID());
        EXPECT_EQ(q->field("ChuCuo").toInt(), c.storedLevel);
        EXPECT_EQ(q->text("TiXing"), c.storedType);
        EXPECT_EQ(page->Level(), c.shownLevel);
        EXPECT_EQ(page->isModified(), !c.saved);
    }
}

// Deleted in the library while its page was open: the page is no longer bound to a row, and saving
// puts the whole question into the directory given, rather than into none.
TEST_F(EditorTest, APageWhoseQuestionWasDeletedGoesInWholeIntoTheGivenDirectory) {
    auto f = newFrame();
    f->imgTiMu->image().setImage(examPicture(300, 200));
    f->setLevel(4);
    f->Save(QStringLiteral("D"));
    auto page = newFrame();
    page->LoadTiMu(f->TiMuID());
    EXPECT_TRUE(page->Exist());
    MainNotebook().remove({f->TiMuID()}).value();
    EXPECT_FALSE(page->Exist());
    EXPECT_THROW(page->Save(QString()), AppError); // no directory: nothing written
    EXPECT_EQ(row(f->TiMuID())->isEmpty(), true);
    EXPECT_TRUE(page->Save(QStringLiteral("ELSEWHERE")));
    auto q = row(f->TiMuID());
    EXPECT_EQ(q->text("JieGouID"), "ELSEWHERE");
    EXPECT_EQ(q->field("ChuCuo").toInt(), 4);
    EXPECT_EQ(QImage::fromData(q->field("Pic_TiMu").toByteArray()).size(), QSize(300, 200));
    EXPECT_TRUE(page->Exist());
    EXPECT_EQ(page->MuLuID(), "ELSEWHERE");
}

TEST(EditorPreviewSize, PicturesWiderThanTheEditorLessMarginAreScaledDown) {
    struct Case {
        QSize picture;
        int width;
        QSize shown;
    } cases[] = {
        {{1000, 333}, 600, {480, 159}}, // 333 * 480 / 1000 = 159.84, truncated
        {{480, 50}, 600, {480, 50}},
        {{481, 100}, 600, {480, 99}},
        {{10, 10}, 50, {1, 1}}, // an editor narrower than its margin still shows something
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfraCuoTi::PreviewPictureSize(c.picture, c.width), c.shown) << c.picture.width();
}

TEST_F(EditorTest, PreviewShowsTheBlocksThatHaveContentAndScalesPictures) {
    auto f = newFrame();
    f->show();
    f->imgDaAn->image().setImage(examPicture(1000, 333));
    f->setTxt_DaAn(QStringLiteral("答案在此"));
    f->setDescription(QString());
    f->btnPreview->click();
    EXPECT_EQ(f->pcCuoTi->currentWidget(), f->tsPreview);
    f->richEdtPreview->setFixedWidth(600);
    f->Preview();
    const QString text = f->richEdtPreview->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("答案文字：答案在此")));
    EXPECT_TRUE(text.contains(QStringLiteral("答案图片")));
    for (const char* absent : {"题型：", "错误原因：", "关键字：", "题目文字：", "题目图片"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    const auto pics = images(*f->richEdtPreview->document());
    ASSERT_EQ(pics.size(), 1);
    EXPECT_EQ(int(pics[0].width()), 480);
    EXPECT_EQ(int(pics[0].height()), 159);
    EXPECT_FALSE(f->richEdtPreview->isReadOnly());
    // The editor's own picture is left as it was.
    EXPECT_EQ(f->imgDaAn->image().size(), QSize(1000, 333));

    f->btnBack->click();
    EXPECT_EQ(f->pcCuoTi->currentWidget(), f->tsCuoTi);
    EXPECT_TRUE(f->richEdtPreview->toPlainText().isEmpty());
}

TEST_F(EditorTest, PageChangesDropTheToolFocusTextAndReportZoom) {
    auto f = newFrame();
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    QList<double> zooms;
    f->OnZoom = [&](double z) { zooms << z; };
    f->imgTiMu->image().setImage(examPicture(100, 100));
    f->ops().Eraser(20);
    f->ops().setHobj(5);
    f->pcCuoTiItems->setCurrentWidget(f->tsTxtDaAn);
    EXPECT_EQ(f->State(), otNone);
    EXPECT_EQ(f->imgTiMu->image().layerCount(), 1); // the brush went with the tool
    EXPECT_EQ(f->ops().hobj(), -1);
    EXPECT_EQ(f->CurImg(), nullptr);
    EXPECT_TRUE(zooms.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f->richEdtDaAn);

    f->imgAnnex->setZoom(50);
    zooms.clear();
    f->pcCuoTiItems->setCurrentWidget(f->tsImgAnnex);
    EXPECT_EQ(zooms, QList<double>({50.0}));
    EXPECT_EQ(f->CurImg(), f->imgAnnex);
}

TEST_F(EditorTest, ClearEmptiesThePictureOrTheTextOfTheActivePage) {
    auto f = newFrame();
    f->imgTiMu->image().setImage(examPicture(100, 100));
    AnswerBox(QMessageBox::Yes);
    f->btnClear->click();
    EXPECT_TRUE(f->imgTiMu->image().isEmpty());
    f->Undo(); // a mistaken clear can be taken back
    EXPECT_FALSE(f->imgTiMu->image().isEmpty());

    f->setTxt_TiMu(QStringLiteral("一\r\n二"));
    f->pcCuoTiItems->setCurrentWidget(f->tsTxtTiMu);
    AnswerBox(QMessageBox::Yes);
    f->btnClear->click();
    EXPECT_EQ(f->Txt_TiMu(), "");
    EXPECT_FALSE(f->imgTiMu->image().isEmpty());
}

// 清除 asks before the page's picture or text goes; No keeps it, an empty page asks nothing.
TEST_F(EditorTest, ClearAsksFirstAndNoKeepsThePage) {
    auto f = newFrame();
    const QImage picture = examPicture(100, 100);
    f->imgTiMu->image().setImage(picture);
    f->setTxt_TiMu(QStringLiteral("一\r\n二"));
    for (QWidget* page : {static_cast<QWidget*>(f->tsImgTiMu), static_cast<QWidget*>(f->tsTxtTiMu)}) {
        f->pcCuoTiItems->setCurrentWidget(page);
        QString asked;
        AnswerBox(QMessageBox::No, &asked);
        f->btnClear->click();
        EXPECT_EQ(asked, "确定要清除当前页的内容吗？");
    }
    EXPECT_EQ(f->imgTiMu->image().flattenedCopy(), picture);
    EXPECT_EQ(f->Txt_TiMu(), "一\r\n二");

    // A box would hold the click until answered: the watcher sees it before the click returns.
    auto boxOpened = std::make_shared<bool>(false);
    auto watching = std::make_shared<bool>(true);
    WhenModalOpens([boxOpened, watching](QWidget* w) {
        if (!*watching)
            return; // a later test's dialog
        *boxOpened = true;
        w->close();
    });
    f->pcCuoTiItems->setCurrentWidget(f->tsImgDaAn); // nothing there yet
    f->btnClear->click();
    f->pcCuoTiItems->setCurrentWidget(f->tsTxtDaAn);
    f->btnClear->click();
    *watching = false;
    EXPECT_FALSE(*boxOpened);
}

TEST_F(EditorTest, TypedTypeAndReasonSurviveARefreshOfTheSharedLists) {
    auto f = newFrame();
    f->setTiXing(QStringLiteral("手写题型"));
    f->setYuanYin(QStringLiteral("概念不清"));
    IniOptions().ConstTiXing = QStringLiteral("甲,乙");
    dm.InitConsts();
    EXPECT_EQ(f->TiXing(), "手写题型");
    EXPECT_EQ(f->YuanYin(), "概念不清");
    EXPECT_EQ(f->cbbTiXing->count(), 2);
}

TEST_F(EditorTest, TextsAreDoubleSpaced) {
    auto f = newFrame();
    f->setTxt_Annex(QStringLiteral("a\r\nb"));
    for (QTextBlock b = f->richEdtAnnex->document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        EXPECT_EQ(b.blockFormat().lineHeight(), 200.0);
    }
}

// Renders the preview of a full question to a PNG (docs/question-preview.png is made with it):
// QUIRE_PREVIEW_PNG names the file; without it the test only checks that the picture is drawn.
TEST_F(EditorTest, PreviewRendersOffscreen) {
    auto f = newFrame();
    f->resize(760, 1100);
    f->show();
    QImage question(900, 260, QImage::Format_ARGB32_Premultiplied);
    question.fill(Qt::white);
    {
        QPainter p(&question);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(QFont(QStringLiteral("宋体"), 22));
        p.drawText(QRect(20, 15, 860, 40), QStringLiteral("12. 已知函数 f(x) = x² − 4x + 3，求："));
        p.drawText(QRect(50, 70, 820, 40), QStringLiteral("(1) f(x) 的最小值；"));
        p.drawText(QRect(50, 120, 820, 40), QStringLiteral("(2) 不等式 f(x) < 0 的解集。"));
        p.setPen(QPen(Qt::red, 3));
        p.drawEllipse(QRect(560, 160, 260, 80));
    }
    QImage answer(520, 150, QImage::Format_ARGB32_Premultiplied);
    answer.fill(Qt::white);
    {
        QPainter p(&answer);
        p.setFont(QFont(QStringLiteral("宋体"), 20));
        p.drawText(QRect(15, 15, 500, 40), QStringLiteral("解：f(x) = (x − 2)² − 1"));
        p.drawText(QRect(15, 75, 500, 40), QStringLiteral("最小值 −1；解集 (1, 3)"));
    }
    f->imgTiMu->image().setImage(question);
    f->imgDaAn->image().setImage(answer);
    f->setTiXing(QStringLiteral("计算"));
    f->setYuanYin(QStringLiteral("配方出错"));
    f->setDescription(QStringLiteral("二次函数 最值 一元二次不等式"));
    f->setTxt_TiMu(QStringLiteral("求二次函数的最小值与不等式的解集。"));
    f->setTxt_DaAn(QStringLiteral("先配方，再看开口方向。"));
    f->btnPreviewClick();
    QApplication::processEvents();
    const QImage shot = f->grab().toImage();
    EXPECT_EQ(images(*f->richEdtPreview->document()).size(), 2);
    const QString out = qEnvironmentVariable("QUIRE_PREVIEW_PNG");
    if (!out.isEmpty()) {
        EXPECT_TRUE(shot.save(out));
    }
}

TEST_F(EditorTest, EnterEscAndRightClickOnAPictureFollowTheTool) {
    auto f = newFrame();
    f->show();
    f->imgTiMu->image().setImage(examPicture(200, 150));
    const QImage before = f->imgTiMu->image().flattenedCopy();
    f->ops().Crop(); // no selection: the tool only waits
    ASSERT_EQ(f->State(), otSel_Crop);
    QTest::keyClick(f->imgTiMu, Qt::Key_Return);
    EXPECT_EQ(f->imgTiMu->image().flattenedCopy(), before);
    EXPECT_EQ(f->State(), otSel_Crop);

    f->imgTiMu->image().setSelection(QRect(10, 10, 50, 40));
    QTest::keyClick(f->imgTiMu, Qt::Key_Escape);
    EXPECT_FALSE(f->imgTiMu->image().hasSelection());
    EXPECT_EQ(f->State(), otSel_Crop);

    f->imgTiMu->image().setSelection(QRect(10, 10, 50, 40));
    QTest::keyClick(f->imgTiMu, Qt::Key_Enter); // Enter applies the waiting tool
    EXPECT_EQ(f->imgTiMu->image().size(), QSize(50, 40));

    f->ops().Draw_Line(3);
    QTest::mouseClick(f->imgTiMu->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(f->State(), otNone);
    EXPECT_EQ(f->imgTiMu->cursorKind(), ImageView::CursorKind::Hand);
    EXPECT_EQ(f->imgTiMu->mouseMode(), ImageView::MouseMode::Scroll);
    EXPECT_EQ(f->imgTiMu->objectMode(), ImageView::ObjectMode::None);
}
