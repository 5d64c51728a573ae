// A table model over an in-memory table, its columns named by field for the language texts.
#include "app/MemTableModel.h"

namespace polldesk {

namespace {
// Builds the column lists that let one model template show four different row types. Each column
// pairs a field's name with a function that reads that member through a captured member pointer
// and wraps it in a QVariant. The model's constructor takes the list for its row type once, and a
// position in the list is then the column number. The name serves as the first caption and as the
// key that columnOf() looks up, so it must be spelled as callers ask for it.
template <typename Row, typename T> MemColumn<Row> field(const char* name, T Row::*member) {
    return {QString::fromLatin1(name), [member](const Row& r) { return QVariant::fromValue(r.*member); }};
}
} // namespace

// Numeric members such as UAuth stay numbers in the QVariant, not text.
template <> std::vector<MemColumn<MemUserRow>> MemColumns<MemUserRow>() {
    using R = MemUserRow;
    return {field("Lsh", &R::Lsh),     field("Ucode", &R::Ucode),     field("Uname", &R::Uname),
            field("Upwd", &R::Upwd),   field("UCardNo", &R::UCardNo), field("UAuth", &R::UAuth),
            field("Udept", &R::Udept), field("Ugroup", &R::Ugroup),   field("Uattmode", &R::Uattmode),
            field("UFP1", &R::UFP1),   field("UFP2", &R::UFP2)};
}

template <> std::vector<MemColumn<MemRecordRow>> MemColumns<MemRecordRow>() {
    using R = MemRecordRow;
    return {field("Lsh", &R::Lsh),
            field("Ucode", &R::Ucode),
            field("Uname", &R::Uname),
            field("Udept", &R::Udept),
            field("Uduty", &R::Uduty),
            field("Udate", &R::Udate),
            field("UStatusChar", &R::UStatusChar),
            field("UStatusText", &R::UStatusText),
            field("UAttFlag", &R::UAttFlag),
            field("UAttFlagName", &R::UAttFlagName),
            field("UWorktype", &R::UWorktype),
            field("Sensorid", &R::Sensorid),
            field("SensorNumber", &R::SensorNumber),
            field("SensorName", &R::SensorName)};
}

// Column numbers differ between tables: Ucode is column 2 here but column 1 for users and records,
// so look it up by name.
template <> std::vector<MemColumn<MemMessageRow>> MemColumns<MemMessageRow>() {
    using R = MemMessageRow;
    return {field("Lsh", &R::Lsh),
            field("Udept", &R::Udept),
            field("Ucode", &R::Ucode),
            field("Uname", &R::Uname),
            field("Message_id", &R::Message_id),
            field("Message_Flag", &R::Message_Flag),
            field("Message_SDate", &R::Message_SDate),
            field("Message_EDate", &R::Message_EDate),
            field("Message_Text", &R::Message_Text)};
}

template <> std::vector<MemColumn<MemAttPicRow>> MemColumns<MemAttPicRow>() {
    using R = MemAttPicRow;
    return {field("Lsh", &R::Lsh),     field("Udept", &R::Udept), field("Ucode", &R::Ucode),
            field("Uname", &R::Uname), field("Utime", &R::Utime), field("USecond", &R::USecond)};
}

} // namespace polldesk
