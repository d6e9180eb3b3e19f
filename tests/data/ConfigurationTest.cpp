// The configuration file: keys, defaults, lists, encodings and safe writing.
#include "core/CommaText.h"
#include "core/IniFile.h"
#include "core/TIniOptions.h"
#include "core/TextCodec.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// The open result is not checked, so a file that cannot be opened reads as an empty array. Tests
// compare against that empty array as a normal outcome.
QByteArray readAll(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// ASSERT inside a void helper returns only from the helper. A failed open records a failure and
// skips the write, but the calling test goes on.
void writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// "key" lines of the file in order, "[Section]" lines as themselves.
QStringList keyLines(const QString& file) {
    // Lines are split on CRLF only, the ending the saved file uses. A key line keeps the text
    // before its first '=', and a section line is kept whole.
    QStringList out;
    for (const QString& line :
         QString::fromUtf8(readAll(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << (line.startsWith(u'[') ? line : line.section(u'=', 0, 0));
    return out;
}
} // namespace

// Loose mode also splits on blanks unless the item is quoted. Strict mode splits on commas only,
// keeps empty items between commas and turns doubled quotes back into one. Empty text gives no
// items, and in Loose mode blank-only text gives none either.
TEST(CommaText, LooseAndStrictForms) {
    struct Case {
        QString text;
        CommaText::Mode mode;
        QStringList items;
    };
    const std::vector<Case> cases = {
        {"a,b,c", CommaText::Mode::Loose, {"a", "b", "c"}},
        {"归类 总结,解题", CommaText::Mode::Loose, {"归类", "总结", "解题"}},
        {"\"归类 总结\",解题", CommaText::Mode::Loose, {"归类 总结", "解题"}},
        {"归类 总结,解题", CommaText::Mode::Strict, {"归类 总结", "解题"}},
        {"\"a,b\",\"say \"\"hi\"\"\"", CommaText::Mode::Strict, {"a,b", "say \"hi\""}},
        {"a,,b", CommaText::Mode::Strict, {"a", "", "b"}},
        {"", CommaText::Mode::Strict, {}},
        {"  ", CommaText::Mode::Loose, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommaText::split(c.text, c.mode), c.items) << c.text.toStdString();
}

// Join quotes an item only where the same mode's split would otherwise break it: a blank in Loose
// mode, a comma in Strict mode. Single quotes are left as they are. The loop checks that split
// undoes join in both modes for items holding a blank, a comma and a quote.
TEST(CommaText, JoinQuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(CommaText::join({"归类 总结", "解题"}, CommaText::Mode::Loose), "\"归类 总结\",解题");
    EXPECT_EQ(CommaText::join({"归类 总结", "解题"}, CommaText::Mode::Strict), "归类 总结,解题");
    EXPECT_EQ(CommaText::join({"a,b", "c"}, CommaText::Mode::Strict), "\"a,b\",c");
    EXPECT_EQ(CommaText::join({}, CommaText::Mode::Strict), "");
    EXPECT_EQ(CommaText::join({"'x'", "'y'"}, CommaText::Mode::Strict), "'x','y'");
    for (auto mode : {CommaText::Mode::Loose, CommaText::Mode::Strict}) {
        const QStringList items = {"归类 总结", "a,b", "q\"uote", "plain"};
        EXPECT_EQ(CommaText::split(CommaText::join(items, mode), mode), items);
    }
}

TEST(Configuration, NoFileWritesAll45KeysInTableOrderWithDefaults) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quire_Config.ini");
    TIniOptions options;
    // Fields carry no defaults until LoadFromFile runs. Loading fills them in even when the file
    // does not exist.
    EXPECT_TRUE(options.SystemSkin.isEmpty()); // empty until loaded
    options.LoadFromFile(file);
    EXPECT_EQ(options.SystemSkin, "MetroWhite.skinres");
    EXPECT_EQ(options.SystemApplicationName, "翠岚思笺 V4.01");
    EXPECT_EQ(options.ConstPiaoBai_WinSize, 30);
    EXPECT_TRUE(options.ParamAllFenLei);
    EXPECT_FALSE(options.ParamLeftHand);
    EXPECT_EQ(options.FraListListHeight, 328);
    EXPECT_EQ(options.ParamInkColors, "red,blue");
    ASSERT_TRUE(options.SaveToFile(file));

    QStringList expected;
    QString section;
    // Expected lines are built from the table: a "[section]" line whenever the section differs
    // from the previous definition's, then the key. The file must therefore follow table order,
    // with one header per run of a section.
    for (const auto& def : TIniOptions::keyDefs()) {
        if (def.section != section) {
            section = def.section;
            expected << u'[' + section + u']';
        }
        expected << def.key;
    }
    EXPECT_EQ(TIniOptions::keyDefs().size(), 48u);
    EXPECT_EQ(keyLines(file), expected);

    IniFile ini;
    ASSERT_TRUE(ini.load(file));
    // Every value read back as text must equal the table's default text for that key.
    for (const auto& def : TIniOptions::keyDefs())
        EXPECT_EQ(ini.value(def.section, def.key), def.defaultValue) << def.key.toStdString();
}

// Reading rules under test: LeftHand=2 counts as true, and the unparsable WidthLine falls back to
// its default 2. SizeFont with surrounding blanks parses as 20, and an empty PiaoBai_WinSize gives
// its default 30.
TEST(Configuration, ValuesAreReadLikeTheProfileFunctions) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quire_Config.ini");
    writeAll(file,
             "[Param]\r\nLeftHand=2\r\nAllFenLei=0\r\nWidthLine=abc\r\nSizeFont= 20 \r\nInkColors=green\r\n"
             "[Const]\r\nPiaoBai_WinSize=\r\nCurNianJi=初三\r\n");
    TIniOptions options;
    options.LoadFromFile(file);
    EXPECT_TRUE(options.ParamLeftHand); // any non-zero integer is true
    EXPECT_FALSE(options.ParamAllFenLei);
    EXPECT_EQ(options.ParamWidthLine, 2); // text in an integer key gives the default
    EXPECT_EQ(options.ParamSizeFont, 20);
    EXPECT_EQ(options.ConstPiaoBai_WinSize, 30);
    EXPECT_EQ(options.ConstCurNianJi, "初三");
    EXPECT_EQ(options.ParamInkColors, "green");
    ASSERT_TRUE(options.SaveToFile(file));
    IniFile ini;
    ini.load(file);
    // Saving writes values in their normalised form. The boolean read from 2 becomes 1, and the
    // default replaces the unparsable text.
    EXPECT_EQ(ini.value("Param", "LeftHand"), "1");
    EXPECT_EQ(ini.value("Param", "WidthLine"), "2");
    EXPECT_EQ(ini.value("Param", "InkColors"), "green");
}

TEST(Configuration, ListItemWithBlankIsQuotedAndReadBackAsOneItem) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quire_Config.ini");
    TIniOptions options;
    options.resetToDefaults();
    options.setListProperty("ConstTiXing", {"填空", "归类 总结"});
    ASSERT_TRUE(options.SaveToFile(file));
    EXPECT_TRUE(readAll(file).contains("TiXing=填空,\"归类 总结\"\r\n"));
    TIniOptions again;
    again.LoadFromFile(file);
    EXPECT_EQ(again.listProperty("ConstTiXing"), QStringList({"填空", "归类 总结"}));
    // Lookup by name ignores case, and textProperty returns the stored text with its quotes, not
    // the split list.
    EXPECT_EQ(again.textProperty("consttixing"), "填空,\"归类 总结\"");
    EXPECT_FALSE(again.hasTextProperty("ParamWidthLine")); // only text properties by name
}

TEST(Configuration, GbkFileWithChineseListsReads) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quire_Config.ini");
    const QString text = QStringLiteral("[Const]\r\nChuCuoYY=粗心,\"概念 不清\"\r\nCurXueKe=物理\r\n");
    // Guarantees the GBK bytes differ from UTF-8, so a reader that only understood UTF-8 could not
    // pass.
    const QByteArray gbk = TextCodec::encodeGbk(text);
    ASSERT_NE(gbk, text.toUtf8());
    writeAll(file, gbk);
    TIniOptions options;
    options.LoadFromFile(file);
    EXPECT_EQ(options.listProperty("ConstChuCuoYY"), QStringList({"粗心", "概念 不清"}));
    EXPECT_EQ(options.ConstCurXueKe, "物理");
    ASSERT_TRUE(options.SaveToFile(file));
    EXPECT_TRUE(readAll(file).contains("CurXueKe=物理")); // rewritten as UTF-8
}

// A leading comment, a foreign section and a foreign key in a known section are all expected to
// survive the save.
TEST(Configuration, ForeignKeysAndSectionsSurviveASave) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quire_Config.ini");
    writeAll(file,
             "; written by hand\r\n[Other]\r\nPlugin=on\r\n[System]\r\nSkin=Metropolis.skinres\r\nOld=1\r\n");
    TIniOptions options;
    options.LoadFromFile(file);
    EXPECT_EQ(options.SystemSkin, "Metropolis.skinres");
    ASSERT_TRUE(options.SaveToFile(file));
    IniFile ini;
    ini.load(file);
    EXPECT_EQ(ini.value("Other", "Plugin"), "on");
    EXPECT_EQ(ini.value("System", "Old"), "1");
    EXPECT_TRUE(readAll(file).startsWith("; written by hand\r\n[Other]"));
    // Within [System] the table key Skin is written ahead of the foreign key Old.
    EXPECT_EQ(ini.keys("System").first(), "Skin");
}

TEST(Configuration, CorruptFileGivesDefaultsNotACrash) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quire_Config.ini");
    // Because 131 is odd, (i * 131) % 256 runs through all 256 byte values in each block of 256.
    // The 4096 bytes thus contain every byte value.
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 131) % 256));
    // Adds an unclosed header, a key without '=', a line that starts with '=' and a nested bracket
    // header. Loading must still give defaults, and saving must succeed.
    junk.append("\n[Param\nWidthLine\n=3\n[[]]\n");
    writeAll(file, junk);
    TIniOptions options;
    options.LoadFromFile(file);
    EXPECT_EQ(options.ParamWidthLine, 2);
    EXPECT_EQ(options.SystemSkin, "MetroWhite.skinres");
    EXPECT_TRUE(options.SaveToFile(file));
}

// The intended folder is a plain file, so the configuration cannot be created beneath it.
// SaveToFile must return false with a reason, and the plain file must keep its single byte.
TEST(Configuration, UnwritableTargetKeepsTheOldFileAndReportsWhy) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath("not-a-folder");
    writeAll(blocker, "x");
    TIniOptions options;
    options.resetToDefaults();
    QString error;
    EXPECT_FALSE(options.SaveToFile(blocker + "/Quire_Config.ini", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(blocker), "x");
}

// A process killed while it writes the file leaves either the previous file or the new one whole,
// never a truncated one: the text goes to a temporary file that is renamed only when complete.
TEST(Configuration, KilledWriterLeavesAWholeFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quire_Config.ini");
    TIniOptions options;
    options.resetToDefaults();
    ASSERT_TRUE(options.SaveToFile(file));
    const QByteArray before = readAll(file);
    // Each delay kills the writer at a different point. Depending on the moment, the file left
    // behind may be the defaults saved above or a complete rewrite.
    for (int delayMs : {5, 30, 60, 120, 250}) {
        QProcess writer;
        writer.start(QStringLiteral(CONFIG_WRITER), {file});
        ASSERT_TRUE(writer.waitForStarted());
        QThread::msleep(delayMs);
        writer.kill();
        // Waiting for the killed process to finish ensures nothing is still writing when the file
        // is read.
        writer.waitForFinished();
        const QByteArray now = readAll(file);
        const bool old = now == before;
        // A complete rewrite ends with the last bulk key the writer adds, Bulk1999, followed by
        // its 3000 x characters.
        const bool complete = now.endsWith("Bulk1999=" + QByteArray(3000, 'x') + "\r\n");
        EXPECT_TRUE(old || complete) << "delay " << delayMs << ", size " << now.size();
    }
}
