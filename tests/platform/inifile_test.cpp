/*
 * Tests IniFile, the key=value settings reader and writer, and SysSetup, which stores settings in
 * SysSetup.ini in the program folder. Each test works in its own QTemporaryDir, so the files it
 * writes are removed when the test ends. Most tests write through one IniFile, call save() and
 * then check the result by opening a second IniFile on the same path or by reading the raw bytes.
 * Between them the tests cover exact value round trips, case-insensitive lookup that keeps file
 * order, default values, line breaks inside values, deletion, files in the legacy code page, and
 * files that are refused.
 */
#include "filelimits.h"
#include "inifile.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Returns an empty string when the file cannot be opened, so a missing file compares as empty
// text; any bytes read are decoded as UTF-8.
QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// In a void helper, ASSERT_TRUE ends only the helper and not the calling test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(IniFile, ValuesSurviveARoundTripExactly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Grid.ini");
    // Values that a settings class of the framework would quote, split or escape.
    const QStringList values{
        "0,120,0,1,0,7,0", "a \"quoted\" text", "客户：张三", "x=y", "semi;colon", "50%"};
    {
        IniFile ini(path);
        for (int i = 0; i < values.size(); ++i)
            ini.writeString("F_P_Purchase", QString("K%1").arg(i), values[i]);
        ASSERT_TRUE(ini.save());
    }
    // The first IniFile's scope has ended, so these values have to come from the saved file and
    // not from that object's memory.
    IniFile again(path);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.readString("F_P_Purchase", QString("K%1").arg(i)), values[i]) << i;
    // The file is plain key=value text.
    EXPECT_TRUE(readAll(path).contains("[F_P_Purchase]\nK0=0,120,0,1,0,7,0\n"));
}

TEST(IniFile, SectionsAndKeysIgnoreLetterCaseAndKeepTheirOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SysSetup.ini");
    // The file has a leading comment line, CRLF line endings and mixed-case names, so the test can
    // check what save() keeps of it.
    writeAll(path,
             "; written by hand\r\n[F_Bf]\r\nCheckBox1=1\r\nAdvEdit3=4\r\n\r\n[F_Remind]\r\nCheckBox1=0\r\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.readBool("f_bf", "checkbox1", false));
    EXPECT_EQ(ini.readInteger("F_BF", "ADVEDIT3", 0), 4);
    // A lower-case name updates the existing AdvEdit3 entry in place. The saved file keeps the
    // original spelling and adds no second key.
    ini.writeString("f_bf", "advedit3", "6");
    ini.writeBool("F_Hint", "RadioButton1", true);
    ASSERT_TRUE(ini.save());
    // CRLF endings are written back as LF, the comment line and the blank separator line are kept,
    // and the new section is added at the end after a blank line.
    EXPECT_EQ(readAll(path),
              QString("; written by hand\n[F_Bf]\nCheckBox1=1\nAdvEdit3=6\n\n[F_Remind]\nCheckBox1=0\n\n"
                      "[F_Hint]\nRadioButton1=1\n"));
}

TEST(IniFile, MissingOrMalformedValuesGiveTheReadersDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SysSetup.ini");
    // AdvEdit3 holds text that is not a number, and CheckBox2 has an empty value.
    writeAll(path, "[F_Bf]\nAdvEdit3=abc\nCheckBox2=\n");
    IniFile ini(path);
    struct Case {
        const char* key;
        int def;
        int expected;
    };
    // Every case returns the caller's default rather than a parsed zero. For example, AdvEdit3
    // with default 5 gives 5, which shows that "abc" does not turn into 0.
    for (const Case& c :
         {Case{"AdvEdit3", 0, 0}, Case{"AdvEdit3", 5, 5}, Case{"Missing", 7, 7}, Case{"CheckBox2", 3, 3}})
        EXPECT_EQ(ini.readInteger("F_Bf", c.key, c.def), c.expected) << c.key;
    // A section that is not in the file returns the bool default, whichever default is passed.
    EXPECT_TRUE(ini.readBool("F_Remind", "CheckBox1", true));
    EXPECT_FALSE(ini.readBool("F_Bf", "CheckBox1", false));
    // A file that does not exist reads as empty.
    IniFile none(dir.filePath("absent.ini"));
    EXPECT_EQ(none.readString("A", "B", "default"), "default");
}

TEST(IniFile, ALineBreakInAValueCannotForgeAKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SysSetup.ini");
    {
        IniFile ini(path);
        // The value contains newlines. After reloading, its lines must not show up as a separate
        // [F_Bf] section or as extra keys.
        ini.writeString("F_S_XS", "KH", "某客户\n[F_Bf]\nCheckBox1=1");
        ASSERT_TRUE(ini.save());
    }
    IniFile again(path);
    EXPECT_FALSE(again.sectionExists("F_Bf"));
    EXPECT_EQ(again.keys("F_S_XS"), QStringList{"KH"});
}

TEST(IniFile, DeletingAKeyOrSectionKeepsTheRest) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("x.ini"));
    ini.writeString("A", "k1", "1");
    ini.writeString("A", "k2", "2");
    ini.writeString("B", "k1", "3");
    // Both deleteKey and eraseSection match names regardless of case, so "K1" removes k1 and "b"
    // removes B. The key k1 in section A is separate from the k1 in section B.
    ini.deleteKey("A", "K1");
    ini.eraseSection("b");
    EXPECT_EQ(ini.keys("A"), QStringList{"k2"});
    EXPECT_EQ(ini.sections(), QStringList{"A"});
}

// Older installations wrote the settings in the Chinese code page: such a
// file is read as it was meant and saved as UTF-8, never with replacement
// characters in place of the text.
TEST(IniFile, AFileInTheChineseCodePageKeepsItsTextAndIsSavedAsUtf8) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SysSetup.ini");
    // "[F_Bf]\r\nEdit1=D:\备份\汽配\r\n" in GBK
    writeAll(path, QByteArray("[F_Bf]\r\nEdit1=D:\\\xb1\xb8\xb7\xdd\\\xc6\xfb\xc5\xe4\r\n"));
    const QString folder = QStringLiteral("D:\\备份\\汽配");
    IniFile ini(path);
    // An empty problem() shows that the legacy-encoded file is accepted without a message.
    EXPECT_TRUE(ini.problem().isEmpty());
    EXPECT_EQ(ini.readString("F_Bf", "Edit1"), folder);
    ini.writeBool("F_Bf", "CheckBox1", true);
    ASSERT_TRUE(ini.save());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    // The saved bytes are UTF-8 with LF endings, and the new key is added after the existing one.
    EXPECT_EQ(saved, QStringLiteral("[F_Bf]\nEdit1=%1\nCheckBox1=1\n").arg(folder).toUtf8());
    EXPECT_EQ(IniFile(path).readString("F_Bf", "Edit1"), folder);
}

// A file that cannot be read as settings is left as it is, with a message.
TEST(IniFile, AnUnreadableOrOversizedFileIsNeitherReadNorOverwritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Grid.ini");
    const QByteArray garbage("[F_Bf]\nEdit1=\xff\x80\xfe\n");
    QByteArray oversized("[F_Bf]\nEdit1=x\n");
    // The valid 15-byte start plus FileLimits::SettingsFile semicolons makes the file 15 bytes
    // longer than the limit.
    oversized += QByteArray(FileLimits::SettingsFile, ';');
    const struct {
        const QByteArray* bytes;
        const char* says;
    } cases[] = {{&garbage, "不是可以识别的文本"}, {&oversized, "太大"}};
    // For each case the message names the problem and the file, reads fall back to their defaults,
    // save() returns false, and the bytes on disk stay exactly as written.
    for (const auto& c : cases) {
        writeAll(path, *c.bytes);
        IniFile ini(path);
        EXPECT_TRUE(ini.problem().contains(QString::fromUtf8(c.says))) << ini.problem().toStdString();
        // The path appears in native form, with backslashes on Windows.
        EXPECT_TRUE(ini.problem().contains(QDir::toNativeSeparators(path)));
        EXPECT_EQ(ini.readString("F_Bf", "Edit1", "默认"), "默认");
        ini.writeString("F_Bf", "Edit1", "y");
        EXPECT_FALSE(ini.save());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), *c.bytes);
    }
}

TEST(SysSetup, EachWriteIsSavedBesideTheProgram) {
    QTemporaryDir dir;
    // PARTSHOP_HOME points the program folder at the temporary directory, and
    // ProgramFolder::reset() is called after it. Both are undone at the end so that later tests do
    // not use this folder.
    qputenv("PARTSHOP_HOME", dir.path().toLocal8Bit());
    ProgramFolder::reset();
    EXPECT_TRUE(SysSetup::writeBool("F_Hint", "RadioButton1", true));
    EXPECT_TRUE(SysSetup::writeString("F_S_XS", "KH", "00012"));
    EXPECT_TRUE(SysSetup::readBool("F_Hint", "RadioButton1", false));
    EXPECT_EQ(SysSetup::readString("F_S_XS", "KH"), "00012");
    // No save() is called here, yet the file already holds the value, so each SysSetup write
    // reaches disk by itself.
    EXPECT_TRUE(readAll(dir.filePath("SysSetup.ini")).contains("RadioButton1=1"));
    qunsetenv("PARTSHOP_HOME");
    ProgramFolder::reset();
}

} // namespace
