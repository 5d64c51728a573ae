// Tests the template file format, its writers and reader, and the scanner layer without a scanner.
#include "TemplateFile.h"
#include "QltScanner.h"
#include "QtPrinters.h"
#include "TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace fingerprint;

namespace {

// Builds one expected frame of 180 bytes: C0, the kind, five zeros, the length A9 (169), 169 equal
// data bytes, the sum with its high byte first, and a closing C0. The caller works the sum out as
// kind + 169 + the data bytes, for example 2 + 169 + 0 = 0x00AB. Nothing is escaped here, so the
// kind, fill and sum bytes passed in must not be C0 or DB.
QByteArray frameBytes(uint8_t kind, uint8_t fill, uint16_t sum) {
    QByteArray f;
    f.append(char(0xC0)).append(char(kind)).append(5, '\0').append(char(0xA9));
    f.append(169, char(fill));
    f.append(char(sum >> 8)).append(char(sum & 0xFF)).append(char(0xC0));
    return f;
}

// The step 7 is odd, so 256 entries in a row take every byte value once. With seed 3, C0 falls at
// entries 27 and 283 and DB at 104, so a round trip of this template also goes through the
// escaping.
FingerTemplate counting(int seed) {
    FingerTemplate t;
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(seed + i * 7);
    return t;
}

class TemplateFileTest : public ::testing::Test {
protected:
    // The writers fail when the folder is missing, so it has to exist before a test body runs.
    void SetUp() override { ASSERT_TRUE(QDir(folder.path()).mkpath("Template")); }
    // The file closes when f leaves scope, so the bytes are there for the reader afterwards. A
    // failed ASSERT ends only this helper, not the test that called it.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray read(const QString& name) {
        QFile f(folder.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TempAppFolder folder;
};

} // namespace

TEST_F(TemplateFileTest, ZeroTemplateGivesTheExactFile) {
    const QString path = folder.file("Template/1001_0.qft");
    ASSERT_TRUE(WriteTemplateFile(path, FingerTemplate{}));
    EXPECT_EQ(read("Template/1001_0.qft"), frameBytes(2, 0, 0x00AB) + frameBytes(8, 0, 0x00B1));
    // The second argument counts from 1 while the number in the file name counts from 0: 1 gives
    // _0 and 10 gives _9.
    EXPECT_EQ(TemplateFilePath(1001, 1), path);
    EXPECT_EQ(TemplateFilePath(7, 10), folder.file("Template/7_9.qft"));
}

TEST_F(TemplateFileTest, EscapedBytesCountAsThemselves) {
    // A data byte C0 in the first half; the second half's sum 8 + 169 + 0x2A = 0x00DB ends in DB.
    FingerTemplate t{};
    t[0] = 0xC0;
    t[169] = 0x2A;
    const QString path = folder.file("Template/1_0.qft");
    ASSERT_TRUE(WriteTemplateFile(path, t));
    const QByteArray file = read("Template/1_0.qft");
    // Two frames of 180 bytes, plus one extra byte for each of the two escaped ones.
    EXPECT_EQ(file.size(), 360 + 2);
    // The data starts at offset 8, after the C0, the kind, five zeros and the length. C0 is
    // written there as DB DC, which moves the rest of the file up by one.
    EXPECT_EQ(file.mid(8, 2), QByteArray::fromHex("dbdc"));
    EXPECT_EQ(file.mid(178, 3), QByteArray::fromHex("016bc0")); // 2 + 169 + 0xC0, unescaped
    // The sum is escaped like the data: its low byte DB becomes DB DD, in front of the closing C0.
    EXPECT_EQ(file.right(4), QByteArray::fromHex("00dbddc0"));
    FingerTemplate back{};
    ASSERT_TRUE(ReadTemplateFile(path, back));
    EXPECT_EQ(back, t);
}

TEST_F(TemplateFileTest, WritersAndReaderRoundTrip) {
    const FingerTemplate t = counting(3);
    ASSERT_TRUE(WriteTemplateFile(folder.file("Template/a.qft"), t));
    FingerTemplate back{};
    ASSERT_TRUE(ReadTemplateFile(folder.file("Template/a.qft"), back));
    EXPECT_EQ(back, t);

    ASSERT_TRUE(WriteReplyTemplateFile(folder.file("Template/r.qft"), t.data(), kTemplateSize));
    ASSERT_TRUE(ReadTemplateFile(folder.file("Template/r.qft"), back));
    EXPECT_EQ(back, t);
    // One byte short of a template.
    EXPECT_FALSE(WriteReplyTemplateFile(folder.file("Template/short.qft"), t.data(), kTemplateSize - 1));
    EXPECT_FALSE(QFile::exists(folder.file("Template/short.qft")));

    // These values fall from 255, so DB (entry 36) and C0 (entry 63) both lie in the first 169
    // bytes, the part that is written.
    Feature feature{};
    for (size_t i = 0; i < feature.size(); ++i)
        feature[i] = static_cast<uint8_t>(255 - i);
    ASSERT_TRUE(SaveTemplateFile(folder.file("Template/s.qft"), feature));
    ASSERT_TRUE(ReadTemplateFile(folder.file("Template/s.qft"), back));
    // A single feature fills the whole template: its first 169 bytes are stored in both halves.
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 169, feature.begin()));
    EXPECT_TRUE(std::equal(back.begin() + 169, back.end(), feature.begin()));
}

TEST_F(TemplateFileTest, ReaderRefusesWhatIsNoTemplateFile) {
    // Ones everywhere: no byte of this file is escaped, so its bytes sit at the frame offsets.
    FingerTemplate ones;
    ones.fill(1);
    const QByteArray good = TemplateFileBytes(ones.data(), ones.data() + 169);
    ASSERT_EQ(good.size(), 360);
    QByteArray kindChanged = good;
    // The kind itself is not checked, but it is part of the sum. The first frame's sum goes from 2
    // + 169 + 169 = 0x0154 to 0x0155, at offsets 177 and 178.
    kindChanged[1] = 3; // and the sum one higher: still read
    const uint16_t sum = uint16_t(uint8_t(good[177]) << 8 | uint8_t(good[178])) + 1;
    kindChanged[177] = char(sum >> 8);
    kindChanged[178] = char(sum & 0xFF);
    QByteArray delimiter = good;
    delimiter[0] = 0x55;
    QByteArray dataChanged = good;
    // The 1 becomes 0, so the stored sum is one too high for the data.
    dataChanged[100] = char(dataChanged[100] ^ 1);
    // 700 + 360 = 1060 bytes that would unescape to the good file, so the size limit on the raw
    // bytes has to refuse them.
    QByteArray escapes(700, char(0xDB)); // lone escape marks: they unescape to nothing
    escapes += good;

    const struct {
        const char* what;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"well-formed", good, true},
        {"kind changed, sum compensated", kindChanged, true},
        {"delimiter changed", delimiter, true},
        {"one byte short", good.left(359), false},
        {"a data byte changed", dataChanged, false},
        {"larger than a template file can be", escapes, false},
        {"unescapes to more than 512 bytes", good + good.left(160), false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases) {
        write("Template/x.qft", c.bytes);
        FingerTemplate t;
        // A marker value: a refused read must leave the caller's template as it was.
        t.fill(0x77);
        EXPECT_EQ(ReadTemplateFile(folder.file("Template/x.qft"), t), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(t[0], 0x77) << c.what;
        }
        // The parser must reach the same verdict from the bytes alone as the reader does from the
        // file.
        FingerTemplate parsed;
        EXPECT_EQ(ParseTemplateFile(c.bytes, parsed), c.ok) << c.what;
    }
    FingerTemplate t{};
    QString error;
    EXPECT_FALSE(ReadTemplateFile(folder.file("Template/none.qft"), t, &error));
    // A missing file is an ordinary false without a reason. This is checked before the folder case
    // below, which fills error.
    EXPECT_TRUE(error.isEmpty());
    // A folder where the file should be cannot be read: false, with the reason.
    ASSERT_TRUE(QDir(folder.path()).mkpath("Template/dir.qft"));
    EXPECT_FALSE(ReadTemplateFile(folder.file("Template/dir.qft"), t, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(TemplateFileTest, WriteIntoAMissingFolderFails) {
    EXPECT_FALSE(WriteTemplateFile(folder.file("NoFolder/1_0.qft"), FingerTemplate{}));
    EXPECT_FALSE(SaveTemplateFile(folder.file("NoFolder/1_0.qft"), Feature{}));
}

namespace {

// Adds a replaceable scanner device to the temporary folder, which also holds the image files the
// device reads.
class ScannerTest : public TemplateFileTest {
protected:
    // The device is shared by the whole program, so one left in place would carry over into the
    // next test.
    void TearDown() override { SetScannerDevice(nullptr); }
    // A finger image file whose bytes count up from `seed`.
    QString image(const QString& name, int seed) {
        QByteArray bytes(kScanImageSize, '\0');
        // Each value is repeated three times: seed 1 gives 1, 1, 1, 2, 2, 2 and so on, wrapping
        // after 255.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((seed + i / 3) & 0xFF);
        write(name, bytes);
        return folder.file(name);
    }
};

} // namespace

TEST_F(ScannerTest, WithoutAScannerNoneIsFound) {
    SetScannerDevice(nullptr);
    uint8_t list[kScannerListSize] = {};
    EXPECT_EQ(QltFindDevice(list), 0);
    EXPECT_EQ(QltOpenDevice(0, 0), -1);
    // Starts at a nonzero value to show that a failed call sets it to 0.
    int16_t taken = 7;
    EXPECT_EQ(QltGetImage(0, ScanImage.data(), taken), -1);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(QltSetParm(0, {}), -1);
}

TEST_F(ScannerTest, FileScannerEnrolsAndMatches) {
    const QString a = image("a.raw", 1);
    const QString b = image("b.raw", 90);
    write("blank.raw", QByteArray(kScanImageSize, char(0x40)));
    // Each QltGetImage call below takes the next entry, so the order of the calls matters. The
    // empty name stands for no finger on the glass, and a appears twice to give two scans of one
    // finger.
    auto device = std::make_unique<FileScanner>(QStringList{QString(), a, a, b, folder.file("blank.raw")});
    // Ownership moves to the scanner layer, so this plain pointer is valid only while the device
    // stays set.
    FileScanner* scanner = device.get();
    SetScannerDevice(std::move(device));

    uint8_t list[kScannerListSize] = {};
    ASSERT_GT(QltFindDevice(list), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(list), "FileScanner");
    // Only ScannerIndex opens; another index is refused.
    EXPECT_EQ(QltOpenDevice(1, 0), -1);
    ASSERT_EQ(QltOpenDevice(ScannerIndex, 0), 0);
    QltSetParm(ScannerIndex, {1, 2, 3, 4, 5, 6, 3500, 8});
    EXPECT_EQ(scanner->parameters[6], 3500);

    int16_t taken = 0;
    QltGetImage(ScannerIndex, ScanImage.data(), taken);
    EXPECT_EQ(taken, 0); // no finger yet
    QltGetImage(ScannerIndex, ScanImage.data(), taken);
    ASSERT_NE(taken, 0);
    ASSERT_EQ(QltProcess(ScanImage.data(), Feature1.data(), ScanWork.data(), 1, 1), 0);
    QltGetImage(ScannerIndex, ScanImage.data(), taken);
    ASSERT_EQ(QltProcess(ScanImage.data(), Feature2.data(), ScanWork.data(), 1, 1), 0);
    // QltMatch returns 0 for a match, so a nonzero result means different fingers.
    EXPECT_EQ(QltMatch(Feature1.data(), Feature2.data(), 9), 0);

    QltGetImage(ScannerIndex, ScanImage.data(), taken);
    Feature other{};
    ASSERT_EQ(QltProcess(ScanImage.data(), other.data(), ScanWork.data(), 1, 1), 0);
    EXPECT_NE(QltMatch(Feature1.data(), other.data(), 9), 0);
    QltGetImage(ScannerIndex, ScanImage.data(), taken);
    // An image of one even value yields no feature, and QltProcess reports that with a nonzero
    // result.
    EXPECT_NE(QltProcess(ScanImage.data(), other.data(), ScanWork.data(), 1, 1), 0) << "a blank image";

    // The duplicate check over the cache.
    std::array<Feature, 3> cache{};
    cache[2] = Feature1;
    // The result is the zero-based position of the match. With a count of 2 the search stops
    // before slot 2 and gives -1, which also shows that the zeroed slots do not match.
    EXPECT_EQ(QltMatchN(Feature2.data(), cache.data(), 3, 9), 2);
    EXPECT_EQ(QltMatchN(Feature2.data(), cache.data(), 2, 9), -1);

    // The picture of the finger stays in memory.
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(QltHueBmp(ScanImage.data()), "BMP"));
    EXPECT_EQ(picture.size(), QSize(kScanImageWidth, kScanImageHeight));
    // ScanImage still holds the last image fetched, the blank one, so the pixel is 0x40.
    EXPECT_EQ(qGray(picture.pixel(0, 0)), 0x40);

    EXPECT_EQ(QltCloseDevice(ScannerIndex), 0);
    // Closing does not destroy the device, so its state can still be read here.
    EXPECT_FALSE(scanner->isOpen);
}

TEST_F(ScannerTest, TemplateFilesUnpackIntoFeatures) {
    Feature saved{};
    for (size_t i = 0; i < saved.size(); ++i)
        saved[i] = static_cast<uint8_t>(i * 3 + 1);
    ASSERT_TRUE(SaveTemplateFile(folder.file("Template/5_0.qft"), saved));
    Feature f1{}, f2{};
    // Filled so that bytes the loader fails to overwrite would show up in the check for zeros
    // below.
    f1.fill(0xEE);
    QString error;
    ASSERT_TRUE(LoadTemplateFile(folder.file("Template/5_0.qft"), f1, f2, &error));
    EXPECT_EQ(QltMatch(f1.data(), saved.data(), 9), 0);
    // The file's two halves go to f1 and f2. They are equal here because SaveTemplateFile stored
    // the same 169 bytes twice.
    EXPECT_TRUE(std::equal(f1.begin(), f1.begin() + 169, f2.begin()));
    EXPECT_TRUE(std::all_of(f1.begin() + 169, f1.end(), [](uint8_t b) { return b == 0; }));

    // A damaged file is refused (the cache loader deletes it); an unreadable one tells why.
    write("Template/6_0.qft", QByteArray(400, 'x'));
    error.clear();
    EXPECT_FALSE(LoadTemplateFile(folder.file("Template/6_0.qft"), f1, f2, &error));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(QDir(folder.path()).mkpath("Template/7_0.qft"));
    EXPECT_FALSE(LoadTemplateFile(folder.file("Template/7_0.qft"), f1, f2, &error));
    EXPECT_FALSE(error.isEmpty());
}
