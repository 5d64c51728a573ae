// Fuzz target: the employee text file of the employee import and the date cells of its
// spreadsheets. Any bytes are decoded and split into lines and fields within their bounds; the
// fields of a line with all three, joined again by TABs, give the line back, and a date text that
// is accepted is a valid date of the database's form.
#include "DateText.h"
#include "imports/EmployeeImport.h"
#include "imports/ImportText.h"

#include <cstdlib>

using namespace rotaworks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& line : ImportLines(bytes, 936)) {
        if (line.isEmpty()) std::abort();
        const EmployeeLine e = SplitEmployeeLine(line);
        if (line.count(QLatin1Char('\t')) >= 2 && e.Userid + '\t' + e.Name + '\t' + e.Deptname != line)
            std::abort();
        for (const QString& cell : {line, e.Userid, e.Name, e.Deptname}) {
            const QString date = EmployDateText(cell);
            if (!date.isEmpty() && platform::DateText(platform::ParseDateText(date)) != date) std::abort();
        }
    }
    return 0;
}
