// The desk fingerprint scanner behind the library calls of the enrolment and compare windows.
#pragma once

#include "TemplateFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

namespace fingerprint {

// The desk fingerprint scanner: the library operations the enrolment and compare windows call, the
// scanner buffers and the template cache of the duplicate check. The operations keep the library's
// names, arguments and results. Behind them sits the scanner that is attached (none by default); the
// feature extraction and matching are our own: a feature's first 169 bytes are derived from the
// image, and two features match when those bytes are equal.

constexpr int kScanImageWidth = 280;
constexpr int kScanImageHeight = 280;
constexpr int kScanImageSize = kScanImageWidth * kScanImageHeight; // 78,400 bytes, one grey level each
constexpr int kScannerListSize = 1024;                             // the buffer of QltFindDevice
constexpr int kTemplateCacheCapacity = 10000;

// One attached desk scanner.
class ScannerDevice {
public:
    virtual ~ScannerDevice();
    // Opens the scanner; `window` is the native handle of the panel that shows the live image.
    virtual bool Open(quintptr window) = 0;
    virtual void Close() = 0;
    // Fills the 78,400-byte `image` and gives true when a finger lies on the scanner.
    virtual bool TakeImage(uint8_t* image) = 0;
    // The eight parameters that Rotaworks sets after opening.
    virtual void SetParameters(const std::array<int16_t, 8>& parameters) = 0;
    // The scanner's name as QltFindDevice lists it.
    virtual QByteArray Name() const = 0;
};

// Attaches a scanner; nullptr detaches it. No scanner is attached at start: this system has no
// driver of the hardware scanner, so the windows find none.
void SetScannerDevice(std::unique_ptr<ScannerDevice> device);
ScannerDevice* AttachedScanner();

// A scanner whose finger images are files, served in order: each image taken is the next file of
// the list (its first 78,400 bytes, zero-filled when shorter); an empty entry, a missing file or
// the end of the list is a moment without a finger.
class FileScanner : public ScannerDevice {
public:
    explicit FileScanner(QStringList imageFiles);
    bool Open(quintptr window) override;
    void Close() override;
    bool TakeImage(uint8_t* image) override;
    void SetParameters(const std::array<int16_t, 8>& parameters) override;
    QByteArray Name() const override;

    bool isOpen = false;
    std::array<int16_t, 8> parameters{};
    int imagesTaken = 0;

private:
    QStringList files_;
    int next_ = 0;
};

// Library operations; every result is the library's 16-bit value.
// Greater than 0 when a scanner is attached; its name goes into the zero-filled 1,024-byte buffer.
int16_t QltFindDevice(uint8_t* list);
// -1 on failure (no scanner, another index, the scanner does not open).
int16_t QltOpenDevice(int16_t index, quintptr window);
int16_t QltCloseDevice(int16_t index);
// `taken` is not 0 when a finger lay on the scanner and its image is in `image`.
int16_t QltGetImage(int16_t index, uint8_t* image, int16_t& taken);
// 0 when a feature was extracted from the image into the 256-byte `feature`; an image of one grey
// level holds none. `work` is the library's work buffer of 78,400 bytes.
int16_t QltProcess(const uint8_t* image, uint8_t* feature, uint8_t* work, int16_t mode, int16_t flags);
// The finger image as a BMP picture in memory, where the library wrote a file ("Finger.bmp").
QByteArray QltHueBmp(const uint8_t* image);
// 0 when the two 256-byte features match. The security level is the library's argument; the match
// here is exact at every level.
int16_t QltMatch(const uint8_t* featureA, const uint8_t* featureB, int16_t level);
// The index of the first of `count` cache entries that matches, or -1.
int16_t QltMatchN(const uint8_t* feature, const Feature* cache, int16_t count, int16_t level);
// 0 when the raw bytes of a template file give the two features (each half of the template followed
// by zeros).
int16_t QltUnpackFeature(const QByteArray& raw, uint8_t* feature1, uint8_t* feature2);
int16_t QltSetParm(int16_t index, const std::array<int16_t, 8>& parameters);

// Unit state, zero at start.
extern int16_t ScannerIndex;
extern std::array<uint8_t, kScanImageSize> ScanImage;
extern std::array<uint8_t, kScanImageSize> ScanWork;
extern Feature Feature1;
extern Feature Feature2;
extern std::array<Feature, kTemplateCacheCapacity> TemplateCache;
extern std::array<QString, kTemplateCacheCapacity> TemplateCacheIds;
extern int TemplateCacheCount;
// Set once the cache holds every template file of the folder; cleared at every start.
extern bool TemplateCacheLoaded;

// The two features of a template file. False when the file cannot be read (the reason in `error`,
// so a caller tells an unreadable file from a refused one) or the file is not a template file.
bool LoadTemplateFile(const QString& path, Feature& feature1, Feature& feature2, QString* error = nullptr);

} // namespace fingerprint
