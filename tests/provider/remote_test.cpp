#include <cerrno>

#include "platform/files.h"
#include "provider/provider_fixture.h"
#include "provider/remote/structures.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

class Remote : public RecordedProvider {
 protected:
  Remote() {
    gf.RemoteLogin = true;
    gf.SessionId = "7";
    gf.userroles = "clerk";
    gf.lastlogintime = "noon";
    gf.fileverno = "f";
    gf.appverno = "a";
    gf.exeverno = "e";
  }

  /// The last request in short: "@name=value" for each attribute beyond the envelope, "@trace" where that stands among
  /// them, then "name=text" for each element, or its XML when it has elements itself.
  std::string Request() const {
    if (remote.xmlstg.empty()) return "";
    const XmlNode root = XmlDocument::Parse(remote.xmlstg).Root();
    StringList items;
    const auto attributes = root.Attributes();
    for (std::size_t i = 2; attributes.size() > 3 && i < attributes.size(); ++i) {
      const auto& [name, value] = attributes[i];
      items.push_back(name == "trace" ? "@trace" : "@" + name + "=" + value);
    }
    for (const XmlNode& child : root.Children())
      items.push_back(child.FirstChild() ? child.Xml() : child.Name() + "=" + child.Text());
    return Join(items, " ");
  }

  XmlDocument Structure(const std::string& sname, const std::string& name, const std::string& uname = "") {
    return RemoteGetStructure(provider.state(), sname, name, "c", uname);
  }

  const XmlDocument document = XmlDocument::Parse("<n><a>1</a><b>2</b><c>3</c></n>");
  const XmlNode n = document.Root().FirstChild();
};

TEST_F(Remote, EachOperationHasItsRequestTraceLineAndErrorRule) {
  enum Outcome { Throws, Shows, Passes };
  struct Case {
    std::function<void()> call;
    std::string service, request;
    Outcome on_error = Throws;
  };
  TQrProvider& p = provider;
  const std::string file = InSite("a.png");
  WriteFile(file, "");
  const std::vector<Case> cases{
      {[&] { p.ExecSQL("s", "v", "t", true); }, "ExecSQL webservice",
       "sqltext=s paramvalues=v paramtypes=t withdata=true"},
      {[&] { p.GetOneRecord("s", "v", "t"); }, "GetOneRecord webservice", "sqltext=s paramvalues=v paramtypes=t"},
      {[&] { p.GetParam("s"); }, "GetParam webservice", "sqltext=s"},
      {[&] { p.CreateTable("t", "f"); }, "Createtable webservice", "tablename=t fname=f"},
      {[&] { p.CreateField("t", "f", "n", 5, 2); }, "CreateField webservice",
       "tablename=t fname=f dtype=n fwidth=5 fdec=2"},
      {[&] { p.EditField("t", "f", "n", 5, 2); }, "EditField webservice",
       "tablename=t fname=f dtype=n fwidth=5 fdec=2"},
      {[&] { p.Deletefields("t", "f"); }, "DeleteFields webservice", "tablename=t fieldname=f"},
      {[&] { p.DropTable("t"); }, "DropTable webservice", "tablename=t"},
      {[&] { p.AddConstraint("t", "c"); }, "AddConstraint webservice", "tablename=t constraints=c"},
      {[&] { p.DropConstraint("t", "c"); }, "DropConstraint webservice", "tablename=t constraints=c"},
      {[&] { p.GetAllStructures("s"); }, "GetAllStructure webservice", "sname=s role=clerk"},
      {[&] { p.GetAllPages(""); }, "GetAllStructure webservice", "sname=qrpages role=clerk"},
      {[&] { p.GetAllStructDTime(); }, "GetAllStructure DateTime webservice", "@lastlogintime=noon @trace"},
      {[&] { p.GetPrintForms("S"); }, "GetAllPrintForms webservice", "sname=S"},
      {[&] { p.GetAllImages(); }, "GetAllImages webservice", ""},
      {[&] { p.GetTStructComp("n", "c"); }, "", "name=n cname=c", Shows},
      {[&] { Structure("s", "n", "u"); }, "GetStructure webservice", "sname=s name=n caption=c uname=u"},
      {[&] { p.SetRoles("s", "", "r"); }, "SetRoles webservice", "sname=s name=r filename="},
      {[&] { p.RemoteSetUserGroups("1", "g", "r"); }, "SetUserGroups webservice",
       "sname=qrusergroups grpno=1 grpname=g roles=r"},
      {[&] { p.RemoteSetUsers(n); }, "SetUsers webservice", "a=1"},
      {[&] { p.RemoteReadMemo("f", "t", "w"); }, "ReadMemo webservice", "fname=f table=t where=w", Passes},
      {[&] { p.RemoteReadBlob("f", "t", "w"); }, "ReadMemo webservice", "fname=f table=t where=w", Passes},
      {[&] { p.RemoteLoadData("t", "1"); }, "LoadData webservice", "@trace @transid=t @recordid=1"},
      {[&] { p.RemoteDeleteData("t", "1", "x", n, true); }, "DeleteData webservice",
       "@trace @transid=t @recordid=1 @action=x a=1", Shows},
      {[&] { p.RemoteDeleteData("t", "1", "x", n, false); }, "DeleteData webservice",
       "@trace @transid=t @recordid=1 @action=x", Shows},
      {[&] { p.RemoteServerDateTime(); }, "ServerDateTime webservice", ""},
      {[&] { p.RemoteCsvImport("f", n); }, "CsvImport webservice", "@filename=f @trace a=1"},
      {[&] { p.RemoteExcelImport("f", n); }, "ExcelImport webservice", "@filename=f @trace a=1"},
      {[&] { p.RemoteDbfImport("f", n); }, "DbfImport webservice", "@filename=f @trace a=1"},
      {[&] { p.RemoteUserDefinedTask(document.Root()); }, "EvalUserDefinedTask webservice", "", Passes},
      {[&] { p.RemotePostIview(document.Root()); }, "EvalUserDefinedTask webservice", "", Passes},
      {[&] { p.remoteupdateversion(); }, "Update Version webservice",
       "@fileverno=f @appverno=a @exeverno=e @role=clerk @trace"},
      {[&] { p.RemoteUpdatePageOrder({}); }, "Update Version webservice",
       "@fileverno=f @appverno=a @exeverno=e @trace"},
      {[&] { p.RemoteSaveSequence(n, "t", "f"); }, "SaveSequence webservice", "@transid=t @combotext=f @trace a=1"},
      {[&] { p.RemoteSetPrefix("t", "f", "p"); }, "SetPrefix webservice", "@transid=t @fieldname=f @prefix=p @trace"},
      {[&] { p.RemoteSaveWorkflow("n", "c", document); }, "SaveWorkFlow",
       "@trace @wfname=n @wfcaption=c <workxml>" + document.Xml() + "</workxml>"},
      {[&] { p.RemoteSaveAttachInfo("x", "w", "t"); }, "AttachWorkflow", "@trace @transid=t @workid=w @context=x"},
      {[&] { p.SaveTreeViews("n", "v", "t", "a", "b", "i"); }, "SetTreeViews webservice",
       "name=n viewname=v treename=t appon=a showasbutton=b imgname=i"},
      {[&] { p.SetTreeTable("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"); }, "SetTreeTable webservice",
       "tablename=a name=b transid=c transdesc=d treeorder=e treelevel=f transidname=g parent=h gori=i ptable=j "
       "pfield=k recordid=l"},
      {[&] { p.MoveNode(1, 2, 3, 4, "a", "b", "c", "d", "e", "f"); }, "Move Node webservice",
       "treeid=1 parent=2 newparent=3 recordid=4 name=a gori=b transid=c ptable=d pfield=e treename=f", Passes},
      {[&] { p.GetPage("n", "c", ""); }, "GetStructure webservice", "sname=qrpages name=n caption=c uname="},
      {[&] { p.DeleteStrucutre("s", "n", "c"); }, "DeleteStrucutre webservice", "sname=s name=n caption=c"},
      {[&] { p.GetAllWorkFlowTStructs(); }, "GetAllWorkFlowTStructs webservice", "role=clerk"},
      {[&] { p.B4SaveCheckExisting("t", "s"); }, "GetAllStructure webservice", "tname=t sname=s role=clerk"},
      {[&] { p.UploadFile("s", file); }, "UploadFile webservice", "sname=s filename=a.png"},
      {[&] { p.DownloadImage("i"); }, "DownLoadImage webservice", "imgname=i", Passes},
      {[&] { p.ViewAttachment("s", "1", "A"); }, "ViewAttachment webservice", "sname=s pname=1-a fname=A", Passes},
      {[&] { p.GetPrintTemplate("s", "p", "f"); }, "GetPrintTemplate webservice", "sname=s pname=p fname=f", Passes},
      {[&] { p.GetPDFs("t"); }, "GetPDfs webservice", "stransid=t"},
      {[&] { p.CreatePDF("t", "n", "f", "", 1, {"2"}); }, "CreatePDF webservice",
       "transid=t formname=n filename=f recordid=1 <recidlist><l1>2</l1></recidlist>", Passes},
      {[&] { p.SortNode("a", "b", 1, 2, "p", "t"); }, "SortNode webservice", "", Passes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service + " " + c.request);
    RestartTrace();
    dialogs.shown.clear();
    remote.xmlstg.clear();
    remote.s = "<error>refused</error>";
    EXPECT_EQ(ErrorOf(c.call), c.on_error == Throws ? "refused" : "(no error)");
    EXPECT_EQ(dialogs.shown, c.on_error == Shows ? StringList{"refused"} : StringList{});
    EXPECT_EQ(Request(), c.request);
    EXPECT_TRUE(c.service.empty() ? !Contains(Trace(), ">>") : Contains(Trace(), ">>Calling " + c.service + "\r\n"))
        << Trace();
  }
  EXPECT_THAT(database.Sql(), IsEmpty());
}

TEST_F(Remote, TheWorkingTextIsTheReply) {
  const XmlDocument nothing = provider.GetAllImages();
  EXPECT_TRUE(nothing && !nothing.Root());
  EXPECT_EQ(remote.xmlstg, R"(<root qrnapp="app" sessionid="7" trace="true"/>)");

  remote.s = "one\ntwo~<rows/>";
  EXPECT_EQ(provider.RemoteServerDateTime(), "one\ntwo~<rows/>");
  EXPECT_EQ(provider.ExecSQL("s", "", "", false).Xml(), "<rows/>");
  EXPECT_THAT(Trace(), EndsWith(remote.xmlstg + "\r\none\r\ntwo\r\n"));
  EXPECT_EQ(provider.EditField("t", "f", "c", 1, 0), "<rows/>");

  remote.s = " Field Edited Successfully ";
  EXPECT_EQ(provider.EditField("t", "f", "c", 1, 0), "");
  EXPECT_THROW(provider.GetAllImages(), EXmlError);
  remote.s = "<error>never closed";
  EXPECT_EQ(ErrorOf([&] { provider.DropTable("t"); }), "");
  EXPECT_EQ(RemoteSetStructure(provider.state(), "s", "n", "c", "", document), document.Xml());
}

TEST_F(Remote, AFileIsUploadedAndThenNamedInASecondRequest) {
  const std::string file = InSite("a.png");
  WriteFile(file, "");
  remote.s = "up";
  provider.SetRoles("s", file, "r");
  EXPECT_EQ(Request(), "sname=s name=r filename=up");
  provider.SetImage("s", "a.png");
  EXPECT_EQ(Request(), "sname=s name=a.png filename=up");
  provider.SetAttachments("s", "1", file);
  EXPECT_EQ(Request(), "sname=s name=a.png filename=up recordid=1 recid=1-a.png");
  provider.SavePDFImages("i", "p", file);
  EXPECT_EQ(Request(), "imgname=i pdfname=p filename=up");
  RestartTrace();
  EXPECT_THROW(provider.UploadFile("s", file + ".missing"), EOSError);
  EXPECT_EQ(Request(), "sname=s filename=a.png.missing");
  EXPECT_THAT(Trace(), EndsWith(">>Calling UploadFile webservice\r\n"));
}

TEST_F(Remote, AnErrorWithDetailsIsShownByWhetherTracingIsOn) {
  const std::string reply = "<error>refused</error>\r\nwhy";
  remote.s = reply;
  EXPECT_EQ(provider.RemoteSaveData(n), reply);
  EXPECT_THAT(Trace(), EndsWith(">>Calling SaveTrans webservice\r\n\r\nwhy\r\n"));

  gf.DoDebug.SetActive(false);
  remote.s = reply;
  EXPECT_FALSE(provider.GetTStructComp("n", ""));
  remote.s = reply;
  provider.RemoteSaveData(n);
  remote.s = "<error>~quiet</error>";
  provider.RemoteSaveData(n);
  EXPECT_THAT(dialogs.shown, ElementsAre("refused", "\nwhy", "refused"));
}

TEST_F(Remote, MissingArgumentsBuildNothing) {
  provider.RemoteCsvImport("", n);
  provider.RemoteDbfImport("f", {});
  provider.RemotePostIview({});
  EXPECT_THAT(dialogs.shown, ElementsAre("Parameters for CSV Import not defined properly...",
                                         "Parameters for Dbf Import not defined properly...",
                                         "Parameters for RemotePostIview not defined properly..."));
  EXPECT_EQ(remote.xmlstg, "");
}

TEST_F(Remote, AListIsAskedForTwiceWhereTheServersDiffer) {
  gf.dataURL = "data";
  remote.s = "<root><t><a>1</a></t></root>";
  provider.GetAllStructures("s");
  EXPECT_EQ(Request(), "sname=s role=clerk sname=s");
  EXPECT_EQ(provider.GetAllStructDTime().Xml(), "<root><t><a>1</a><a>1</a></t></root>");
  EXPECT_EQ(remote.s, "t");
}

TEST_F(Remote, AStructureIsCachedAndADamagedCopyIsAMiss) {
  remote.s = "<root><old/></root>";
  Structure("lviews", "list", "ignored");
  EXPECT_FALSE(provider.state().readlocal);

  remote.s = "<root><new/></root>";
  EXPECT_EQ(Structure("lviews", "list").Xml(), "<root><old/></root>");
  EXPECT_TRUE(provider.state().readlocal);

  const fs::path copy = gf.StartPath + "Structures/app/list.lviews.ann";
  WriteFile(copy, ReadFile(copy).substr(0, 12));
  EXPECT_EQ(Structure("lviews", "list").Xml(), "<root><new/></root>");
  EXPECT_THAT(ErrorOf([&] { Structure("tstructs", "../../sale"); }), HasSubstr("not a valid file name"));
}

TEST_F(Remote, AStructureWhoseCopyCannotBeWrittenIsServedAndTheFailureLogged) {
  remote.s = "<root><served/></root>";
  SetFileStepHook([cache = gf.StartPath + "Structures/app"](FileStep step, const fs::path& path) {
    if (step == FileStep::Write && path.parent_path() == cache) throw EOSError("write file", ENOSPC);
  });
  EXPECT_EQ(Structure("lviews", "list").Xml(), "<root><served/></root>");
  SetFileStepHook({});
  EXPECT_THAT(Log(), HasSubstr("\\uQrprovider\\GetStructure - write file"));
  EXPECT_FALSE(FileExists(gf.StartPath + "Structures/app/list.lviews.ann"));
}

TEST_F(Remote, AnEmptyStructureIsAskedForAgain) {
  remote.s = "<root></root>";
  EXPECT_EQ(ErrorOf([&] { Structure("iviews", "v"); }), "iviews [v] is not available...");
  EXPECT_EQ(Request(), "sname=iviews name=v caption=c uname= sname=iviews name=v caption=c uname=");
  EXPECT_EQ(Structure("qrpages", "p").Xml(), "<root/>");
}

}  // namespace
}  // namespace rvx::test
