// The desk fingerprint scanner behind the library calls of the enrolment and compare windows.
#include "QltScanner.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace fingerprint {

// Turns the grey images of at most one attached scanner into features that can be compared. A
// caller attaches a device, opens it as index 0, asks QltGetImage until an image is taken and
// gives that to QltProcess; QltMatch and QltMatchN then compare the resulting feature.
// QltUnpackFeature and LoadTemplateFile build features of the same layout from template files, so
// a scanned finger can be matched with a stored one. The functions work on the buffers passed to
// them and never touch the global scan buffers or the template cache themselves.
int16_t ScannerIndex = 0;
std::array<uint8_t, kScanImageSize> ScanImage{};
std::array<uint8_t, kScanImageSize> ScanWork{};
Feature Feature1{};
Feature Feature2{};
std::array<Feature, kTemplateCacheCapacity> TemplateCache{};
std::array<QString, kTemplateCacheCapacity> TemplateCacheIds;
int TemplateCacheCount = 0;
bool TemplateCacheLoaded = false;

namespace {

// A function-local static is built on first use, so the owner pointer is ready even when another
// file's static initialiser asks for it.
std::unique_ptr<ScannerDevice>& attached() {
    static std::unique_ptr<ScannerDevice> device;
    return device;
}

// The attached scanner when `index` names it (the library numbers the one scanner 0).
ScannerDevice* deviceAt(int16_t index) {
    return index == 0 ? attached().get() : nullptr;
}

} // namespace

ScannerDevice::~ScannerDevice() = default;

// Assigning destroys the device attached before, so a pointer got earlier from AttachedScanner
// must not be used after this call.
void SetScannerDevice(std::unique_ptr<ScannerDevice> device) {
    attached() = std::move(device);
}

ScannerDevice* AttachedScanner() {
    return attached().get();
}

FileScanner::FileScanner(QStringList imageFiles) : files_(std::move(imageFiles)) {}

bool FileScanner::Open(quintptr) {
    isOpen = true;
    return true;
}

void FileScanner::Close() {
    isOpen = false;
}

bool FileScanner::TakeImage(uint8_t* image) {
    if (!isOpen || next_ >= files_.size()) return false;
    // The position moves on before the file is tried, so an empty or unreadable entry uses up one
    // call and the next call gets the next file.
    const QString path = files_.at(next_++);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.read(kScanImageSize);
    std::memset(image, 0, kScanImageSize);
    std::memcpy(image, bytes.constData(), static_cast<size_t>(bytes.size()));
    ++imagesTaken;
    return true;
}

void FileScanner::SetParameters(const std::array<int16_t, 8>& p) {
    parameters = p;
}

QByteArray FileScanner::Name() const {
    return QByteArrayLiteral("FileScanner");
}

int16_t QltFindDevice(uint8_t* list) {
    ScannerDevice* device = attached().get();
    if (!device) return 0;
    // The name is cut to 1,023 bytes and no terminator is written: the last zero comes from the
    // caller's zero-filled buffer.
    const QByteArray name = device->Name().left(kScannerListSize - 1);
    std::memcpy(list, name.constData(), static_cast<size_t>(name.size()));
    return 1;
}

int16_t QltOpenDevice(int16_t index, quintptr window) {
    ScannerDevice* device = deviceAt(index);
    return device && device->Open(window) ? 0 : -1;
}

int16_t QltCloseDevice(int16_t index) {
    ScannerDevice* device = deviceAt(index);
    if (!device) return -1;
    device->Close();
    return 0;
}

int16_t QltGetImage(int16_t index, uint8_t* image, int16_t& taken) {
    // Cleared first, so it is also 0 when the call fails. A result of 0 alone does not mean an
    // image was taken.
    taken = 0;
    ScannerDevice* device = deviceAt(index);
    if (!device) return -1;
    taken = device->TakeImage(image) ? 1 : 0;
    return 0;
}

int16_t QltProcess(const uint8_t* image, uint8_t* feature, uint8_t* work, int16_t, int16_t) {
    const uint8_t* end = image + kScanImageSize;
    // Looks for the first two neighbouring pixels that differ; reaching the end means one grey
    // level throughout.
    if (std::adjacent_find(image, end, std::not_equal_to<>()) == end) return -1;
    std::memcpy(work, image, kScanImageSize);
    // The feature is a digest of the image, stretched to 169 bytes by numbered rounds.
    const QByteArray pixels = QByteArray::fromRawData(reinterpret_cast<const char*>(work), kScanImageSize);
    QByteArray digest;
    // Each round hashes its number and then all pixels, giving 32 new bytes. Six rounds make 192
    // bytes, of which the first 169 are kept.
    for (uint8_t round = 0; digest.size() < kTemplateHalfSize; ++round) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&round), 1));
        hash.addData(pixels);
        digest += hash.result();
    }
    // Bytes 169 to 255 stay zero, the same layout QltUnpackFeature gives.
    std::memset(feature, 0, kFeatureSize);
    std::memcpy(feature, digest.constData(), kTemplateHalfSize);
    return 0;
}

QByteArray QltHueBmp(const uint8_t* image) {
    constexpr int kPalette = 256 * 4;
    constexpr int kHeaders = 14 + 40;
    // 54 header bytes and 1,024 palette bytes put the pixels at 1078, so the whole picture is
    // 79,478 bytes.
    const int pixelsAt = kHeaders + kPalette;
    QByteArray bmp(pixelsAt + kScanImageSize, '\0');
    auto* b = reinterpret_cast<uchar*>(bmp.data());
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(bmp.size()), b + 2);
    qToLittleEndian<quint32>(static_cast<quint32>(pixelsAt), b + 10);
    qToLittleEndian<quint32>(40, b + 14);
    qToLittleEndian<qint32>(kScanImageWidth, b + 18);
    qToLittleEndian<qint32>(kScanImageHeight, b + 22);
    qToLittleEndian<quint16>(1, b + 26);
    qToLittleEndian<quint16>(8, b + 28);
    qToLittleEndian<quint32>(kScanImageSize, b + 34);
    qToLittleEndian<quint32>(256, b + 46);
    for (int i = 0; i < 256; ++i) {
        uchar* entry = b + kHeaders + 4 * i;
        // Equal blue, green and red make entry i the grey level i, so pixel bytes can be copied
        // unchanged.
        entry[0] = entry[1] = entry[2] = static_cast<uchar>(i);
    }
    // Rows of a BMP run from the bottom up; 280 bytes a row need no padding.
    for (int row = 0; row < kScanImageHeight; ++row)
        std::memcpy(b + pixelsAt + row * kScanImageWidth,
                    image + (kScanImageHeight - 1 - row) * kScanImageWidth, kScanImageWidth);
    return bmp;
}

int16_t QltMatch(const uint8_t* featureA, const uint8_t* featureB, int16_t) {
    return std::memcmp(featureA, featureB, kTemplateHalfSize) == 0 ? 0 : -1;
}

int16_t QltMatchN(const uint8_t* feature, const Feature* cache, int16_t count, int16_t level) {
    // Keeps the scan inside the cache for a negative or too large count; the highest index, 9999,
    // fits the 16-bit result.
    const int n = std::clamp<int>(count, 0, kTemplateCacheCapacity);
    for (int i = 0; i < n; ++i)
        if (QltMatch(feature, cache[i].data(), level) == 0) return static_cast<int16_t>(i);
    return -1;
}

int16_t QltUnpackFeature(const QByteArray& raw, uint8_t* feature1, uint8_t* feature2) {
    FingerTemplate tmpl;
    // Parsing comes before the clearing, so refused bytes leave both features as they were.
    if (!ParseTemplateFile(raw, tmpl)) return -1;
    std::memset(feature1, 0, kFeatureSize);
    std::memset(feature2, 0, kFeatureSize);
    std::memcpy(feature1, tmpl.data(), kTemplateHalfSize);
    std::memcpy(feature2, tmpl.data() + kTemplateHalfSize, kTemplateHalfSize);
    return 0;
}

int16_t QltSetParm(int16_t index, const std::array<int16_t, 8>& parameters) {
    ScannerDevice* device = deviceAt(index);
    if (!device) return -1;
    device->SetParameters(parameters);
    return 0;
}

bool LoadTemplateFile(const QString& path, Feature& feature1, Feature& feature2, QString* error) {
    QByteArray raw;
    QString reason;
    if (!ReadTemplateFileRaw(path, raw, &reason)) {
        // A file that is too large also ends here, with an empty reason. Content refused by the
        // parser below leaves the caller's text unchanged.
        if (error) *error = reason;
        return false;
    }
    return QltUnpackFeature(raw, feature1.data(), feature2.data()) == 0;
}

} // namespace fingerprint
