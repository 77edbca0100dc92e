#include <fmt/core.h>

#include "provider/pictures.h"

#include "provider/provider_fixture.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;

struct Picture : TImage {
  void LoadFromFile(const fs::path& file) override { bytes = ReadFile(file); }
  void SaveToFile(const fs::path& file) const override { WriteFile(file, bytes); }
  void Animate() override { animated = true; }

  std::string bytes;
  bool animated = false;
};

class Pictures : public ProviderOnServer {
 protected:
  Pictures() {
    const std::string blob = GetParam() == Engine::Postgres ? "bytea" : "mediumblob";
    db.Run("create table photos (recordid numeric(16), blobno integer, ftype varchar(9), filename varchar(50), img " +
           blob +
           ");"
           "create table papers (recordid varchar(20), recid varchar(80), filename varchar(50), blobno integer, "
           "template " +
           blob + ");");
  }

  std::string Loaded(double recid) {
    Picture picture;
    provider.LoadImage("photos", recid, picture);
    return picture.bytes;
  }
};
INSTANTIATE_TEST_SUITE_P(On, Pictures, kServers, testing::PrintToStringParamName());

TEST_P(Pictures, TheLibraryKeepsItsImageWhenAStoreFails) {
  const fs::path file = InSite("images/logo.png");
  WriteFile(file, Noise(1));
  provider.SetImage("images", "logo.png");
  DeleteFile(file);
  EXPECT_THROW(provider.SetImage("images", "logo.png"), Exception);
  EXPECT_THAT(Log(), HasSubstr("\\uQrprovider\\SetImage - "));

  Picture picture;
  provider.GetImage("logo.png", picture);
  EXPECT_TRUE(picture.bytes == Noise(1));
  EXPECT_EQ(provider.DownloadImage("other.png"), "");
  EXPECT_THROW(provider.DownloadImage("../logo.png"), Exception);
}

TEST_P(Pictures, TwoProcessesThatAttachANewFileAtOnceStoreItOnce) {
  WriteFile(InSite("scan.pdf"), Noise(1, 40'000));
  TwoSavers savers(site, [file = InSite("scan.pdf").string()](TQrProvider& saver, int /*id*/, int round) {
    saver.SetAttachments("papers", std::to_string(round), file);
  });
  for (int round = 0; round < 40; ++round) savers.Round(round);
  EXPECT_EQ(db.Rows("select recid from papers where blobno = 1 group by recid having count(*) > 1"), StringList{});
  EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "7", "scan.pdf")) == Noise(1, 40'000));
}

TEST_P(Pictures, ADownloadThatMeetsADeletionGivesTheImageOrNone) {
  WriteFile(InSite("images/logo.png"), Noise(1));
  provider.SetImage("images", "logo.png");
  DeleteFile(InSite("images/logo.png"));
  std::string file;
  {
    const DeletionAfterStatement deletion(db, gf.DoDebug.filename, "select", "delete from images;");
    file = provider.DownloadImage("logo.png");
  }
  EXPECT_TRUE(file.empty() || ReadFile(file) == Noise(1));
}

TEST_P(Pictures, ARecordHasOnePictureThatIsReplacedWholeOrNotAtAll) {
  Picture picture;
  for (const unsigned seed : {1, 2}) {
    picture.bytes = Noise(seed);
    provider.SaveImage("photos", "png", 100100000000012, picture);
  }
  EXPECT_TRUE(Loaded(100100000000012) == Noise(2));
  EXPECT_EQ(Loaded(7), "");

  WriteFile(InSite("new.jpg"), Noise(3, 30'000));
  provider.SaveImage(gf.StartPath, "new.jpg", "", "photos", "jpg", 100100000000012);
  db.Run("alter table photos add constraint two_rows check (blobno < 3);");
  EXPECT_THROW(provider.SaveImage("photos", "png", 100100000000012, picture), Exception);
  EXPECT_TRUE(Loaded(100100000000012) == Noise(3, 30'000));
  EXPECT_EQ(provider.GetImgExtn, "jpg");
  EXPECT_TRUE(fs::is_empty(InSite("temp")));
}

TEST_P(Pictures, NamedPicturesAreReplacedByName) {
  WriteFile(InSite("a.png"), "first");
  provider.SaveImage(gf.StartPath, "a.png", "photos", 7);
  provider.SaveImage(gf.StartPath, "a.png", "b.png", "photos", "", 7);
  WriteFile(InSite("a.png"), "second");
  provider.SaveImage(gf.StartPath, "a.png", "photos", 7);
  EXPECT_THROW(provider.SaveImage(gf.StartPath, "b.png", "photos", 7), Exception);
  EXPECT_EQ(db.Rows("select filename, img from photos order by filename"), (StringList{"a.png|second", "b.png|first"}));
}

TEST_P(Pictures, AttachmentsComeBackByteForByte) {
  const std::string file = InSite("in/Offer's.PDF");
  for (const unsigned seed : {1, 2}) {
    WriteFile(file, Noise(seed));
    provider.SetAttachments("papers", "1200", file);
  }
  provider.SetAttachments("papers", file, "copy.pdf", 12000);
  EXPECT_THROW(provider.SetAttachments("papers", file + ".missing", "copy.pdf", 12000), Exception);
  EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "1200", "offer's.pdf")) == Noise(2));
  EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "12000", "copy.pdf")) == Noise(2));
  EXPECT_THROW(provider.ViewAttachment("papers", "1200", "../qrapps.xml"), Exception);

  provider.DeleteAttachments("papers", 1200);
  EXPECT_EQ(db.Rows("select distinct recid from papers"), StringList{"12000-copy.pdf"});
}

TEST_P(Pictures, AttachmentsWhoseNamesDifferInCaseAreNeverJoined) {
  WriteFile(InSite("in/A.PDF"), Noise(1));
  WriteFile(InSite("in/a.pdf"), Noise(2));
  provider.SetAttachments("papers", "1200", InSite("in/A.PDF"));
  provider.SetAttachments("papers", "1200", InSite("in/a.pdf"));
  // MariaDB compares the keys without case, so there the second attachment replaced the first.
  const bool apart = GetParam() != Engine::MariaDb;
  EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "1200", "A.PDF")) == Noise(apart ? 1 : 2));
  EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "1200", "a.pdf")) == Noise(2));
  if (apart) {
    EXPECT_THROW(provider.ViewAttachment("papers", "1200", "a.Pdf"), Exception);
  } else {
    EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "1200", "a.Pdf")) == Noise(2));
  }
}

TEST_P(Pictures, AnAttachmentIsReadWholeAndAloneOrNotAtAll) {
  // Stored under other names first: on MariaDB the second key would replace the first.
  for (const auto& [seed, name] : {std::pair{1U, "b.pdf"}, std::pair{2U, "B.PDF"}}) {
    WriteFile(InSite("in/stored"), Noise(seed));
    provider.SetAttachments("papers", "99", InSite("in/stored"));
    db.Run(fmt::format("update papers set recid = '99-{0}', filename = '{0}' where recid = '99-stored';", name));
  }
  EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "99", "b.pdf")) == Noise(1));
  EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "99", "B.PDF")) == Noise(2));
  EXPECT_EQ(ErrorOf([&] { provider.ViewAttachment("papers", "99", "B.pdf"); }),
            "The attachment 99-B.pdf of papers is ambiguous: 99-B.PDF, 99-b.pdf match it without case");
  EXPECT_EQ(ReadFile(provider.ViewAttachment("papers", "99", "c.pdf")), "");

  // Where the server compares without case, a store under one key would make one of the two.
  WriteFile(InSite("in/b.pdf"), Noise(3));
  const bool apart = GetParam() != Engine::MariaDb;
  if (apart) {
    provider.SetAttachments("papers", "99", InSite("in/b.pdf"));
  } else {
    EXPECT_EQ(ErrorOf([&] { provider.SetAttachments("papers", "99", InSite("in/b.pdf")); }),
              "The attachment 99-b.pdf of papers cannot be stored apart from 99-B.PDF");
  }
  EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "99", "b.pdf")) == Noise(apart ? 3 : 1));
  EXPECT_TRUE(ReadFile(provider.ViewAttachment("papers", "99", "B.PDF")) == Noise(2));
}

TEST_F(RecordedProvider, PictureFilesAreFoundWhateverTheirExtension) {
  WriteFile(InSite("pics/7.GIF"), "seven");
  WriteFile(InSite("pics/70.png"), "seventy");
  Picture picture;
  provider.LoadImage(InSite("pics"), "7", picture);
  EXPECT_EQ(picture.bytes + provider.GetImgExtn, "seven.GIF");
  provider.LoadImage(InSite("pics/70"), picture);
  EXPECT_EQ(picture.bytes, "seventy");
  provider.GetImage(picture, InSite("pics/7.GIF"));
  EXPECT_TRUE(picture.animated);
}

TEST_F(RecordedProvider, AttachmentFilesAreCopiedOrTheFailureIsThrown) {
  const std::string in = InSite("in/"), out = InSite("out/sale/");
  WriteFile(in + "a.pdf", "a");
  provider.SetAttachments(in + "a.pdf", out, 1200);
  provider.SetAttachments(in, "a.pdf", out, "12000-c.pdf");
  EXPECT_EQ(ReadFile(out + "1200-a.pdf"), "a");
  EXPECT_THROW(provider.SetAttachments(in + "gone.pdf", out, 1200), EOSError);
  EXPECT_THROW(provider.SetAttachments(in, "gone.pdf", out, "b.pdf"), EOSError);
  EXPECT_THAT(ErrorOf([&] { provider.SaveImage(in, "a.pdf", out, std::string(256 - out.size(), 'x')); }),
              testing::StartsWith("Error in storing file sFileName. The file name (filepath+filename) is larger"));

  provider.DeleteAttachments(InSite("out"), "sale", 1200);
  EXPECT_FALSE(FileExists(out + "1200-a.pdf"));
  EXPECT_TRUE(FileExists(out + "12000-c.pdf"));
}

TEST_F(RecordedProvider, CopyingAFolderGoesOnPastItsSubfolders) {
  WriteFile(InSite("in/sub/inner"), "");
  WriteFile(InSite("in/a"), "new");
  WriteFile(InSite("out/a"), "old");
  provider.CopyFiles(InSite("in"), InSite("out"));
  EXPECT_EQ(ReadFile(InSite("out/a")), "new");
  EXPECT_EQ(ListFolder(InSite("out")).size(), 1U);
  EXPECT_THAT(Log(), HasSubstr("in/sub file is not copied to "));
}

}  // namespace
}  // namespace rvx::test
