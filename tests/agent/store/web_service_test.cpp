#include "agent/store/web_service.h"

#include <gmock/gmock.h>

#include "agent/store/file_store.h"
#include "platform/net/base64.h"
#include "platform/xml.h"
#include "support/errors.h"
#include "support/web_server.h"

namespace rvx {
namespace {

using test::ErrorOf;
using test::MemberReply;
using test::ResultReply;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

class WebServiceTest : public testing::Test {
 protected:
  WebServiceTest() { WriteFile(local_ / "up.pkt", "hello"); }

  WebService Service(const std::string& login) {
    return WebService(
        {.HttpURL = server_.url() + "rest api/", .ServerLogin = login, .tracing = [&] { return tracing_; }},
        [&](const std::string& line) { lines_.push_back(line); });
  }

  void Reply(const test::HttpReply& reply) {
    const std::scoped_lock lock(mutex_);
    reply_ = reply;
    lines_.clear();
  }

  std::vector<test::HttpRequest> Requests() {
    const std::scoped_lock lock(mutex_);
    return requests_;
  }

  bool Upload() { return service_.UploadFileToHttpServer(local_.path(), "up.pkt", "quarne~a&b.pkt"); }
  void Download() { service_.DownloadFileFromHttpServer("quarne~lost~", "a&b c.pkt", local_.path(), &names_); }
  std::string Downloaded() { return ReadFile(local_ / "a&b c.pkt"); }
  void Report() { service_.UpdatePktsStatusOnHttpServer("TracePkts", "Uploaded", "2", {"a"}); }

  std::mutex mutex_;
  test::HttpReply reply_;
  std::vector<test::HttpRequest> requests_;
  test::HttpServer server_{[this](const test::HttpRequest& request) {
    const std::scoped_lock lock(mutex_);
    requests_.push_back(request);
    return reply_;
  }};
  test::TempFolder local_;
  bool tracing_ = false;
  StringList lines_;
  StringList names_;
  WebService service_ = Service("shop");
};

TEST_F(WebServiceTest, SendsEachCallInItsWireFormOverOneConnection) {
  Reply(MemberReply("file", "aGk="));
  EXPECT_TRUE(Upload());
  service_.UpdateQrAppPingTable(7);
  service_.GetFilesFromHttpServer("quarne~lost~$.pkt", names_);
  Download();
  service_.DelFileFromHttpServer("quarne~lost~a&b.pkt");
  Reply({});
  Report();

  StringList sent;
  for (test::HttpRequest request : Requests()) {
    sent.push_back(request.method + ' ' + request.target + ' ' + request.body);
    EXPECT_EQ(request.connection, 1);
    EXPECT_EQ(request.headers["content-type"], "application/json");
    EXPECT_EQ(request.headers["cache-control"], "no-cache");
    EXPECT_EQ(request.headers["accept"], "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  }
  EXPECT_THAT(
      sent, ElementsAre(R"(POST /rest%20api/UploadFile {"filename":"quarne~a&b.pkt","filedata":"aGVsbG8="})",
                        R"(POST /rest%20api/UpdateQrAppPing {"projectname":"shop","application":"rvx","siteno":"07"})",
                        "GET /rest%20api/GetFiles/quarne~lost~$.pkt ",
                        "GET /rest%20api/DownloadFile/quarne~lost~a~amp~b%20c.pkt ",
                        "GET /rest%20api/DelFile/quarne~lost~a~amp~b.pkt ",
                        R"(POST /rest%20api/UpdatePktsStatus {"data":"<root project=\"shop\" table=\"TracePkts\" )"
                        R"(status=\"Uploaded\" stage=\"2\"><pkts>a</pkts></root>"})"));
  EXPECT_EQ(Downloaded(), "hi");
  EXPECT_THAT(names_, ElementsAre("a&b c"));
}

TEST_F(WebServiceTest, AReplyWithNothingInItSucceedsExceptForADownload) {
  WriteFile(local_ / "a&b c.pkt", "older");
  // The local file goes when an upload succeeds, so a result text that is no JSON is no success there.
  const std::pair<test::HttpReply, bool> cases[] = {
      {{}, true},
      {{.body = "{}"}, true},
      {ResultReply("done"), false},
      {ResultReply(""), false},
      {ResultReply("{}"), true},
      {MemberReply("error", ""), true},
  };
  for (const auto& [reply, uploaded] : cases) {
    SCOPED_TRACE(reply.body);
    Reply(reply);
    names_ = {"as before"};
    EXPECT_EQ(Upload(), uploaded);
    service_.GetFilesFromHttpServer("quarne~$.$", names_);
    service_.DelFileFromHttpServer("quarne~a");
    EXPECT_THROW(Download(), NoFileInReply);
    EXPECT_THAT(names_, ElementsAre("as before"));
    EXPECT_EQ(Downloaded(), "older");
  }
}

TEST_F(WebServiceTest, AnUploadFailsOnAnyErrorItsReplyNamesAndOnAReplyThatConfirmsNothing) {
  const std::string unconfirmed = "The reply of the web service confirms no upload: ";
  const std::pair<test::HttpReply, std::string> cases[] = {
      {{.body = R"({"error":"could not save the file, disk full"})"}, "could not save the file, disk full"},
      {{.body = R"({"result":["{}"],"Error":"quota"})"}, "quota"},
      {ResultReply(R"({"Error":"disk full"})"), "disk full"},
      {ResultReply(R"({"detail":{"ERROR":"no room"}})"), "no room"},
      {ResultReply(R"({"errors":[{"error":"locked"}]})"), "locked"},
      {{.body = R"({"status":"saved"})"}, unconfirmed + R"({"status":"saved"})"},
  };
  for (const auto& [reply, message] : cases) {
    SCOPED_TRACE(reply.body);
    Reply(reply);
    EXPECT_FALSE(Upload());
    EXPECT_THAT(lines_, ElementsAre("UploadFileToHttpServer" + message));
  }
  // What still counts as taken; the other calls read these replies as before.
  for (const std::string& body :
       {std::string(), std::string("{}"), ResultReply("{}").body, ResultReply(R"({"error":"","Error":null})").body,
        std::string(R"({"result":["{}"],"error":""})")}) {
    SCOPED_TRACE(body);
    Reply({.body = body});
    EXPECT_TRUE(Upload());
    EXPECT_THAT(lines_, IsEmpty());
  }
  Reply({.body = R"({"status":"saved"})"});
  service_.DelFileFromHttpServer("quarne~a");
}

TEST_F(WebServiceTest, AnErrorOrAnUnreadableReplyFailsEveryCall) {
  const std::string unreadable = "The reply of the web service cannot be read: ";
  const std::pair<test::HttpReply, std::string> cases[] = {
      {MemberReply("error", "Größe"), "Größe"},
      {ResultReply(R"({"file":"aGk=","files":"a","error":"Denied"})"), "Denied"},
      {{.body = "<html>\n"}, unreadable + "<html> "},
      {{.body = "[]"}, unreadable},
      {{.body = R"({"result":"x"})"}, unreadable},
      {{.body = R"({"result":[]})"}, unreadable},
      {{.body = R"({"result":[1]})"}, unreadable},
      {ResultReply("[1]"), unreadable},
      {ResultReply(R"({"error":{"code":1}})"), unreadable},
      {{.status = 500}, "The server answered with HTTP status 500."},
  };
  for (const auto& [reply, message] : cases) {
    SCOPED_TRACE(reply.body);
    Reply(reply);
    EXPECT_FALSE(Upload());
    service_.UpdateQrAppPingTable(1);
    EXPECT_THAT(lines_, ElementsAre(StartsWith("UploadFileToHttpServer" + message), "Pinging server...",
                                    StartsWith("UpdateQrAppPingTable : " + message), "Server ping ends."));
    EXPECT_THAT(ErrorOf([&] { service_.GetFilesFromHttpServer("quarne~$.$", names_); }), StartsWith(message));
    EXPECT_THAT(ErrorOf([&] { service_.DelFileFromHttpServer("quarne~a"); }), StartsWith(message));
    EXPECT_THAT(ErrorOf([&] { Download(); }), StartsWith(message));
  }
  EXPECT_EQ(ListFolder(local_.path()).size(), 1u);
}

TEST_F(WebServiceTest, ReadsAListing) {
  const std::pair<test::HttpReply, StringList> cases[] = {
      {MemberReply("files", R"(a b.pkt,"c,""d"".pkt",, ü.pkt,)"), {"a b.pkt", "c,\"d\".pkt", " ü.pkt"}},
      {{.body = "{\"result\":[\"{\\\"files\\\":\\\"\xFC,b\\\"}\"]}"}, {"ü", "b"}},
      {MemberReply("files", ""), {}},
  };
  for (const auto& [reply, names] : cases) {
    Reply(reply);
    service_.GetFilesFromHttpServer("quarne~$.$", names_);
    EXPECT_EQ(names_, names);
  }
}

TEST_F(WebServiceTest, DecodesAFileHoweverTheServiceEscapesIt) {
  std::string bytes(150'000, '\xFF');
  for (long i = 0; i < 150'000; ++i) bytes += static_cast<char>(i * i / 7);
  const std::string text = EncodeBase64(bytes);
  std::string in_lines;
  for (std::size_t at = 0; at < text.size(); at += 76) in_lines += text.substr(at, 76) + "\r\n";
  const std::string plain = MemberReply("file", text).body;

  for (const std::string& body : {ReplaceAll(plain, "/", R"(\\\/)"), ReplaceAll(plain, "+", R"(\\u002B)"),
                                  ReplaceAll(plain, R"(\")", R"(\u0022)"), MemberReply("file", in_lines).body,
                                  ResultReply(R"({"about":{"file":"AAAA"}, "file" : ")" + text + "\"}").body}) {
    Reply({.body = body});
    fs::remove(local_ / "a&b c.pkt");
    Download();
    EXPECT_TRUE(Downloaded() == bytes) << body.substr(0, 60);
  }
}

TEST_F(WebServiceTest, AFileWhoseReplyIsLongerThanAnyOtherArrivesWhole) {
  // Its reply holds more than 256 MB.
  std::string block;
  for (long i = 0; i < (1 << 20); ++i) block += static_cast<char>(i * i / 7);
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes += block;
  Reply(MemberReply("file", EncodeBase64(bytes)));
  Download();
  EXPECT_TRUE(Downloaded() == bytes);
}

TEST_F(WebServiceTest, ADamagedDownloadLeavesNoFile) {
  test::HttpReply cut = MemberReply("file", "aGVsbG8h");
  cut.delivery = test::HttpReply::Delivery::Cut;
  for (const test::HttpReply& reply : {cut, MemberReply("file", "aGVsbG8"), MemberReply("file", "aGVs!G8h")}) {
    Reply(reply);
    EXPECT_THROW(Download(), Exception);
  }
  Reply(MemberReply("file", "aGk="));
  EXPECT_THROW(service_.DownloadFileFromHttpServer("quarne~", "../a.pkt", local_.path(), &names_), StoreError);
  EXPECT_EQ(ListFolder(local_.path()).size(), 1u);
  EXPECT_THAT(names_, IsEmpty());
}

TEST_F(WebServiceTest, SendsNothingWithoutALoginOrNames) {
  WebService anonymous = Service(" ");
  anonymous.UpdatePktsStatusOnHttpServer("TracePkts", "Uploaded", "2", {"a"});
  service_.UpdatePktsStatusOnHttpServer("TracePkts", "Uploaded", "2", {});
  anonymous.UpdateQrAppPingTable(1);
  EXPECT_THAT(lines_, ElementsAre("Pinging server...", "Projectname (serverlogin) is not found in Qrprops."));
  EXPECT_THAT(Requests(), IsEmpty());
}

TEST_F(WebServiceTest, AStatusReportShowsWhatWentWrong) {
  const std::pair<test::HttpReply, StringList> cases[] = {
      {{.body = "<html>"}, {}},
      {ResultReply("<root><experr>No such project</experr></root>"), {"No such project"}},
      {{.status = 503}, {"Error while uploading file", "The server answered with HTTP status 503."}},
  };
  for (auto [reply, lines] : cases) {
    Reply(reply);
    Report();
    lines.insert(lines.begin(), "UpdatePktsStatus service call starts.");
    lines.push_back("UpdatePktsStatus service call ends.");
    EXPECT_EQ(lines_, lines);
  }
  Reply(ResultReply("<root>"));
  EXPECT_THROW(Report(), EXmlError);
  Reply({.body = R"({"result":[]})"});
  EXPECT_THROW(Report(), StoreError);
}

TEST_F(WebServiceTest, TheStatusDocumentQuotesNamesAndTellsOfTracing) {
  tracing_ = true;
  EXPECT_THAT(service_.BuildPktsStatusXml({"a&b", "c d", "e,\"f"}, "T", "S", "3"),
              HasSubstr(R"(stage="3" trace="true"><pkts>a&amp;b,"c d","e,""f"</pkts>)"));
}

}  // namespace
}  // namespace rvx
