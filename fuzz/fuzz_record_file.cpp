// Fuzz target: the record text file of the record import. Any bytes are decoded and split into
// lines and fields within their bounds; the fields of a line with all four, joined again by TABs,
// give the line back, and a time text that is accepted is a valid moment of the database's form.
#include "DateText.h"
#include "imports/ImportText.h"
#include "imports/RecordImport.h"

#include <cstdlib>

using namespace rotaworks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const int codePage : {936, 950}) {
        for (const QString& line : ImportLines(bytes, codePage)) {
            if (line.isEmpty() || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
                std::abort();
            const RecordLine r = SplitRecordLine(line);
            if (line.count(QLatin1Char('\t')) >= 3 &&
                r.Userid + '\t' + r.Checktime + '\t' + r.Sensorid + '\t' + r.Checktype != line)
                std::abort();
            const QString time = RecordTimeText(r.Checktime);
            if (!time.isEmpty() && platform::DateTimeText(platform::ParseDateTimeText(time)) != time)
                std::abort();
            (void)RawRecordLine(r.Userid, time, r.Sensorid, r.Checktype);
        }
    }
    return 0;
}
