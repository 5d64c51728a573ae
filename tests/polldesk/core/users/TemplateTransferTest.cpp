// Tests template downloads and uploads against a simulated terminal.
#include "users/TemplateTransfer.h"
#include "TemplateFile.h"
#include "users/UserTestSupport.h"

#include <QDir>
#include <QFile>

using namespace polldesk;
using namespace fingerprint;
using termsim::Request;
using termsim::Response;

namespace {

class TemplateTransferTest : public UserTest {
protected:
    // EXPECT does not stop the test, so an unreadable file yields a zeroed template besides the
    // reported failure.
    FingerTemplate fileTemplate(uint64_t id, int finger) {
        FingerTemplate t{};
        EXPECT_TRUE(ReadTemplateFile(TemplateFilePath(id, finger), t)) << id << '_' << finger;
        return t;
    }
    // The bytes must not be longer than a template, since the copy has no bound of its own; a
    // shorter array leaves zeros at the end.
    static FingerTemplate asTemplate(const QByteArray& bytes) {
        FingerTemplate t{};
        std::copy(bytes.begin(), bytes.end(), t.begin());
        return t;
    }
};

} // namespace

TEST_F(TemplateTransferTest, DownloadReplacesTheFileOnlyWithATemplate) {
    ASSERT_TRUE(connect("KR700"));
    users.add(simUser(1001, "x", {1}));
    const FingerTemplate old = asTemplate(templateBytes(99));
    // Both files start with the same old content, so a replaced file can be told from one that was
    // kept.
    ASSERT_TRUE(WriteTemplateFile(TemplateFilePath(1001, 1), old));
    ASSERT_TRUE(WriteTemplateFile(TemplateFilePath(1001, 2), old));

    EXPECT_TRUE(DownloadTemplate(host, 1, 1001, 1));
    // The request is the id in five bytes, high byte first, then the finger: 1001 is 0x3E9. The
    // call itself takes the finger before the id.
    EXPECT_EQ(sent(Cmd::DownloadTemplate).back(), QByteArray::fromHex("00000003e901"));
    EXPECT_EQ(fileTemplate(1001, 1), asTemplate(users.user(1001).templates.at(1)));

    // No template for finger 2 (status 2): true, the file stays.
    EXPECT_TRUE(DownloadTemplate(host, 2, 1001, 1));
    EXPECT_EQ(fileTemplate(1001, 2), old);

    // Status 1, a short template, a file that cannot be written: false, nothing changes on disk.
    users.failTemplates = {{1001, 2}};
    EXPECT_FALSE(DownloadTemplate(host, 2, 1001, 1));
    terminal.setHandler(Cmd::DownloadTemplate, [](termsim::Terminal&, const Request&) {
        return Response::ok(QByteArray(200, '\x11'));
    });
    EXPECT_FALSE(DownloadTemplate(host, 2, 1001, 1));
    EXPECT_EQ(fileTemplate(1001, 2), old);
    ASSERT_TRUE(QDir(folder.file("Template")).removeRecursively());
    // The terminal now answers with a whole template, so the removed folder is what makes this
    // download fail.
    terminal.setHandler(Cmd::DownloadTemplate,
                        [](termsim::Terminal&, const Request&) { return Response::ok(templateBytes(5)); });
    EXPECT_FALSE(DownloadTemplate(host, 1, 1001, 1));

    // Fingers and ids the wire cannot carry are not asked for.
    const size_t asked = sent(Cmd::DownloadTemplate).size();
    // Fingers run from 1 to 10, and 2^40 is the first id that needs more than five bytes. The
    // unchanged request count shows that these calls fail before anything is sent.
    EXPECT_FALSE(DownloadTemplate(host, 0, 1001, 1));
    EXPECT_FALSE(DownloadTemplate(host, 11, 1001, 1));
    EXPECT_FALSE(DownloadTemplate(host, 1, uint64_t(1) << 40, 1));
    EXPECT_EQ(sent(Cmd::DownloadTemplate).size(), asked);
}

TEST_F(TemplateTransferTest, UploadSendsUsableFilesOnly) {
    ASSERT_TRUE(connect("KR700"));
    users.add(simUser(1001, "x"));

    EXPECT_TRUE(UploadTemplate(host, 1, 1001, 1)) << "no file: done, nothing sent";
    QFile damaged(TemplateFilePath(1001, 2));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(360, '\x01'));
    damaged.close();
    EXPECT_TRUE(UploadTemplate(host, 2, 1001, 1)) << "a damaged file: done, nothing sent";
    // A file that exists but cannot be read (here a folder in its place) is no missing template.
    ASSERT_TRUE(QDir().mkpath(TemplateFilePath(1001, 4)));
    QString error;
    EXPECT_FALSE(UploadTemplate(host, 4, 1001, 1, &error));
    EXPECT_FALSE(error.isEmpty());
    // Covers the three calls above: neither the skipped files nor the unreadable one led to a
    // request.
    EXPECT_TRUE(sent(Cmd::UploadTemplate).empty());

    const FingerTemplate t = asTemplate(templateBytes(42));
    ASSERT_TRUE(WriteTemplateFile(TemplateFilePath(1001, 3), t));
    EXPECT_TRUE(UploadTemplate(host, 3, 1001, 1));
    ASSERT_EQ(sent(Cmd::UploadTemplate).size(), 1u);
    // An upload carries the same id and finger bytes as a download request, followed directly by
    // the template.
    EXPECT_EQ(sent(Cmd::UploadTemplate)[0], QByteArray::fromHex("00000003e903") + templateBytes(42));
    EXPECT_EQ(users.user(1001).templates.at(3), templateBytes(42));

    terminal.pushFault(statusFault(2), Cmd::UploadTemplate);
    // Status 2 from the terminal still counts as done, while the refusal set up through
    // failTemplates next makes the upload fail.
    EXPECT_TRUE(UploadTemplate(host, 3, 1001, 1));
    users.failTemplates = {{1001, 3}};
    EXPECT_FALSE(UploadTemplate(host, 3, 1001, 1));
}

TEST_F(TemplateTransferTest, SelectedUsersOfThisTerminal) {
    ASSERT_TRUE(connect("KR700")); // two fingers
    users.add(simUser(5, "x", {1, 2, 3}));
    users.add(simUser(6, "x", {1}));
    users.add(simUser(7, "x", {2}));
    addEmployee("5", "x");
    // User 6 belongs to another terminal, so it is passed over without a request or a message,
    // although it is selected and this terminal holds a template for it.
    assign("6", "4");
    addEmployee("7", "x");
    assign("../5"); // an id that would name another file is no terminal user id
    host.selectedUsers = {gridRow("5"), gridRow("6"), gridRow("../5"), gridRow("7")};

    ASSERT_TRUE(DownloadSelectedTemplates(host, "1[T]", 1));
    const auto asked = sent(Cmd::DownloadTemplate);
    // Users 5 and 7 with two fingers each, in the order of selection. The fingers asked for follow
    // from the model, not from what is enrolled: finger 1 of user 7 is requested too, and finger 3
    // of user 5 is not.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], QByteArray::fromHex("000000000501"));
    EXPECT_EQ(asked[1], QByteArray::fromHex("000000000502"));
    EXPECT_EQ(asked[2], QByteArray::fromHex("000000000701"));
    EXPECT_EQ(asked[3], QByteArray::fromHex("000000000702"));
    EXPECT_TRUE(QFile::exists(TemplateFilePath(5, 2)));
    EXPECT_FALSE(QFile::exists(TemplateFilePath(5, 3)));
    EXPECT_FALSE(QFile::exists(TemplateFilePath(7, 1))); // the terminal has none
    // The invalid id gets its own line but does not stop the run, which goes on to user 7.
    EXPECT_EQ(host.infoLines, QStringList({"../5 不是有效的人员编号", line("1[T]", "下载指纹完成")}));
    EXPECT_EQ(host.statusText, "1[T]下载指纹完成");
    EXPECT_EQ(host.progressPosition, 4);
}

TEST_F(TemplateTransferTest, TenFingerModelsAndFailures) {
    ASSERT_TRUE(connect("R8"));
    users.add(simUser(5, "x", {1, 10}));
    users.add(simUser(6, "x", {1}));
    addEmployee("5", "x");
    addEmployee("6", "x");
    host.selectedUsers = {gridRow("5"), gridRow("6")};
    // This is the first request of the run, so whatever is downloaded afterwards shows that the
    // run went on.
    users.failTemplates = {{5, 1}};

    ASSERT_TRUE(DownloadSelectedTemplates(host, "1[T]", 1));
    // Two users with ten fingers each. With AutoDisconnect not yet switched on here, the failure
    // of finger 1 is reported and the other 19 requests still go out. Fingers without a template
    // add no failure line.
    EXPECT_EQ(sent(Cmd::DownloadTemplate).size(), 20u);
    EXPECT_TRUE(QFile::exists(TemplateFilePath(5, 10)));
    EXPECT_EQ(host.infoLines, QStringList({"5下载指纹 1 失败", line("1[T]", "下载指纹完成")}));

    // With AutoDisconnect the first failure ends the run: it returns false, clears BusyFlag and
    // writes no closing line. One request is added to the 20 before, hence 21.
    Settings.AutoDisconnect = true;
    host.infoLines.clear();
    EXPECT_FALSE(DownloadSelectedTemplates(host, "1[T]", 1));
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_EQ(host.infoLines, QStringList({"5下载指纹 1 失败"}));
    EXPECT_EQ(sent(Cmd::DownloadTemplate).size(), 21u);
}
