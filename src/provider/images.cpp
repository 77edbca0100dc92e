// TQrProvider: the image library and the pictures of records.

#include <fmt/core.h>

#include <optional>

#include "data/db_manager.h"
#include "foundation/environment.h"
#include "platform/files.h"
#include "provider/checked_input.h"
#include "provider/pictures.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/storing.h"

namespace rvx {
namespace {

/// The copy that ships with the program, or else the library's. Empty when there is neither.
fs::path LibraryImage(TQrProvider& provider, const std::string& name) {
  if (IsBlank(name)) return {};
  fs::path image = fs::path(GetRealExeName()).parent_path() / "images" / CheckedFileName(name);
  if (!FileExists(image)) image = provider.DownloadImage(name);
  return FileExists(image) ? image : fs::path();
}

/// The rows of a record's one picture.
LongValueRows PictureRows(const std::string& table, double recid, const std::string& ftype) {
  return {table,
          "recordid=" + RecordIdText(recid),
          {{"recordid", RecordIdText(recid), "n"}, {"blobno", "1", "n"}, {"ftype", ftype}}};
}

/// The rows of one of a record's named pictures.
LongValueRows NamedPictureRows(const ProviderState& state, const std::string& table, double recid,
                               const std::string& name) {
  LongValueRows rows = PictureRows(table, recid, "");
  rows.where = "filename=" + state.Literal(name) + " and " + rows.where;
  rows.columns.back() = {"filename", name};
  return rows;
}

/// The bytes of the library's image `name`; none when there is no such image. One statement finds the image and
/// reads it, so that a deletion cannot come between the two.
std::optional<std::string> LibraryImageBytes(ProviderState& state, const std::string& name) {
  TXDS& rows = *state.x;
  rows.SetSqlText("select img from images where name=" + state.Literal(name) + " order by blobno");
  std::optional<std::string> bytes;
  for (rows.open(); !rows.eof(); rows.next()) {
    if (!bytes) bytes.emplace();
    bytes->append(rows.ReadRaw("img"));
  }
  rows.close();
  return bytes;
}

/// Loads each file of that name, whatever its extension, so that the last stays.
void LoadAnyExtension(TQrProvider& provider, const fs::path& stem, TImage& image) {
  for (const FolderEntry& entry : ListFolder(stem.parent_path())) {
    if (entry.is_folder || !StartsWithText(entry.name, stem.filename().string() + ".")) continue;
    provider.GetImgExtn = fs::path(entry.name).extension();
    image.LoadFromFile(stem.parent_path() / entry.name);
  }
}

}  // namespace

bool TQrProvider::GetImage(const std::string& ImgName, TBitmap& Img) {
  const fs::path file = LibraryImage(*this, ImgName);
  if (!file.empty()) Img.LoadFromFile(file);
  return !file.empty();
}

void TQrProvider::GetImage(const std::string& ImgName, TImage& Img) {
  if (const fs::path file = LibraryImage(*this, ImgName); !file.empty()) Img.LoadFromFile(file);
}

void TQrProvider::GetImage(TImage& Img, const std::string& imgpath) {
  if (const fs::path file = LocalPath(imgpath); FileExists(file)) Img.LoadFromFile(file);
  if (EndsWithText(imgpath, ".gif")) Img.Animate();
}

std::string TQrProvider::DownloadImage(const std::string& ImgName) {
  const std::string name = CheckedFileName(ImgName);
  if (state_->gf.RemoteLogin) {
    const std::string on_server = state_->remote.Call(requests::kDownloadImage, {name}).text;
    if (on_server.empty()) return "";
    DownLoadFile(on_server, state_->Folder("images") / name);
  } else {
    const std::optional<std::string> image = LibraryImageBytes(*state_, name);
    if (!image) return "";
    WriteFileAtomically(state_->Folder("images") / name, *image);
  }
  return state_->Folder("images") / name;
}

void TQrProvider::SetImage(const std::string& sname, const std::string& name) {
  ProviderState& state = *state_;
  if (state.gf.RemoteLogin) {
    state.remote.Call(requests::kSetImage, {sname, name, UploadFile("temp", name)});
    return;
  }
  const fs::path file = state.Folder("images") / CheckedFileName(name);
  const LongValueRows rows{
      sname,
      "name=" + state.Literal(name),
      {{"name", name}, {"blobno", "1", "n"}, {"updatedon", state.ServerStamp()}, {"imgcount", "0", "n"}}};
  SaveWhole(state, "SetImage", CallersTransaction::End, [&] { StoreFile(state, rows, OldRow::Delete, "img", file); });
}

void TQrProvider::SaveImage(const std::string& sname, const std::string& ftype, double recid, const TImage& Img) {
  const bool remote = state_->gf.RemoteLogin;
  const ScratchFile picture(*state_, "img", remote ? "." + ftype : "");
  Img.SaveToFile(picture.path);
  if (remote) {
    state_->remote.s = picture.path;
    state_->remote.Call(requests::kSaveImage, {"img", sname, RecordIdText(recid), UploadFile("temp", picture.path)});
  } else {
    StoreFile(*state_, PictureRows(sname, recid, ftype), OldRow::Delete, "img", picture.path);
  }
}

void TQrProvider::SaveImage(const std::string& foldername, const std::string& filename, const std::string& tblname,
                            double recid) {
  const fs::path file = LocalPath(foldername + CheckedFileName(filename));
  StoreFile(*state_, NamedPictureRows(*state_, tblname, recid, filename), OldRow::Delete, "img", file);
}

void TQrProvider::SaveImage(const std::string& foldername, const std::string& sfile, const std::string& tfile,
                            const std::string& tblname, const std::string& ftype, double recid) {
  const LongValueRows rows =
      tfile.empty() ? PictureRows(tblname, recid, ftype) : NamedPictureRows(*state_, tblname, recid, tfile);
  StoreFile(*state_, rows, OldRow::Update, "img", LocalPath(foldername + CheckedFileName(sfile)));
}

void TQrProvider::LoadImage(const std::string& sname, double recid, TImage& Img) {
  const std::string where = "recordid=" + RecordIdText(recid);
  const TClientDataSet& row = OpenBuffered(*state_->forcds, "select ftype from " + sname + " where " + where);
  if (row.IsEmpty()) return;
  GetImgExtn = row.FieldByName("ftype").AsString();

  const ScratchFile picture(*state_, "img", "." + GetImgExtn);
  if (state_->gf.RemoteLogin) {
    DownLoadFile(fmt::format("quarne\\{}\\{}", state_->gf.SessionId, RemoteReadBlob("img", sname, where)),
                 picture.path);
  } else {
    dbm.ReadBlob("img", sname, where, picture.path);
  }
  Img.LoadFromFile(picture.path);
}

void TQrProvider::LoadImage(const std::string& QrnImgPath, const std::string& recid, TImage& Img) {
  LoadAnyExtension(*this, LocalPath(QrnImgPath) / CheckedFileName(recid), Img);
}

void TQrProvider::LoadImage(const std::string& FileName, TImage& Img) {
  LoadAnyExtension(*this, LocalPath(FileName), Img);
}

}  // namespace rvx
