// The in-memory tables that collect users, punches, messages and photos read from a terminal.
#pragma once

#include <QString>
#include <vector>

namespace polldesk {

// The in-memory tables in which terminal data is collected before it is shown or stored.
// `Lsh` numbers the rows in order of insertion (from 1).

// Users read from a terminal.
struct MemUserRow {
    int Lsh = 0;
    QString Ucode;   // user id, up to 20
    QString Uname;   // up to 64
    QString Upwd;    // terminal password, up to 10
    QString UCardNo; // up to 10
    int UAuth = 0;
    int Udept = 0;
    int Ugroup = 0;
    int Uattmode = 0;
    int UFP1 = 0; // high byte of the enrolled-finger mask
    int UFP2 = 0; // low byte
};

// Punches of the real-time monitor.
struct MemRecordRow {
    int Lsh = 0;
    QString Ucode;
    QString Uname;
    QString Udept;
    QString Uduty;
    QString Udate; // "yyyy-MM-dd HH:mm:ss"
    QString UStatusChar;
    QString UStatusText;
    int UAttFlag = 0;
    QString UAttFlagName;
    int UWorktype = 0;
    QString Sensorid;
    QString SensorNumber;
    QString SensorName;
};

// Short messages of a terminal.
struct MemMessageRow {
    int Lsh = 0;
    QString Udept;
    QString Ucode;
    QString Uname;
    int Message_id = 0;
    QString Message_Flag;
    QString Message_SDate; // "yyyy-MM-dd"
    QString Message_EDate;
    QString Message_Text;
};

// Compare photos listed by a terminal.
struct MemAttPicRow {
    int Lsh = 0;
    QString Udept;
    QString Ucode;
    QString Uname;
    QString Utime;   // "yyyy-MM-dd HH:mm:ss"
    QString USecond; // the terminal's time of the photo, 8 upper-case hex digits
};

// A table of rows with its insertion counter.
template <typename Row>
struct MemTable {
    std::vector<Row> rows;
    int nextLsh = 1;
    Row& append(Row row) {
        row.Lsh = nextLsh++;
        rows.push_back(std::move(row));
        return rows.back();
    }
    void clear() {
        rows.clear();
        nextLsh = 1;
    }
};

} // namespace polldesk
