#include "agent/agent.h"

#include <fmt/core.h>

#include "agent/server_link.h"
#include "agent/site_database.h"
#include "agent/transfer/download.h"
#include "agent/transfer/upload.h"
#include "foundation/session.h"

namespace rvx {
namespace {

constexpr int kForcedEndingTimeOut = 5000;

std::string Title(const Settings& settings, int site_no) {
  if (!settings.qrmulsite) return site_no == 0 ? "RVX" : fmt::format("RVX SiteNo. {}", site_no);
  if (settings.Ssiteno == 0 || settings.Esiteno == 0) return "RVX";
  if (settings.Ssiteno == settings.Esiteno) return fmt::format("RVX Site No. {}", settings.Ssiteno);
  return fmt::format("RVX [Site No. {} to {}]", settings.Ssiteno, settings.Esiteno);
}

/// With a separator at its end.
std::string FolderText(const fs::path& folder) { return (fs::absolute(folder) / "").string(); }

}  // namespace

TfmRVXMain::TfmRVXMain(MessageView& msgs) : msgs_(msgs), gf_(std::make_unique<TGeneralFunctions>()) {}

TfmRVXMain::~TfmRVXMain() = default;

void TfmRVXMain::LoadSettings(const std::function<void()>& before_work) {
  gf_->AppVars.emplace();
  gf_->StartPath = FolderText(fs::current_path());
  if (!LoadQrProps(*gf_)) {
    const std::string missing = "Qrprops.xml not found. This should be in the TQX folder";
    AddMsg(missing);
    throw Exception(missing);
  }
  ReadProgramSettings(*gf_, settings_);
  if (!IsBlank(settings_.sharedlocation)) gf_->StartPath = FolderText(LocalPath(Trim(settings_.sharedlocation)));
  if (before_work) before_work();

  folders_ = {.start = gf_->StartPath};
  folders_.Create();
  StartTraceFile("rvxlog.txt");

  ReadExchangeSettings(*gf_, settings_);
  RVXTimeOut = settings_.RVXTimeOut;
  server_ = std::make_unique<ServerLink>(*gf_, settings_, folders_, Sink());
  settings_.timeinterval = GetExchangeInterval(*gf_);
}

void TfmRVXMain::RunCycle() {
  if (inprocess_) return;
  inprocess_ = true;
  try {
    if (!database_) ConnectSite();
    AddMsg("Start of cycle");
    StartTraceFile("rvxlog_" + gf_->NowString() + ".txt");
    if (server_->Open(SiteNo())) RunStages();
  } catch (const std::exception& error) {
    ReportFailedCycle(error.what());
  }
  server_->Close();
  AddMsg("End of cycle");
  inprocess_ = false;
}

void TfmRVXMain::AddMsg(const std::string& text) {
  msgs_.AddLine(text);
  if (gf_->DoDebug.Active()) gf_->DoDebug.Msg(DateTimeToStr(Now()) + " : " + text);
}

void TfmRVXMain::Log(const std::string& text) { gf_->DoDebug.Log(text); }

void TfmRVXMain::SetSiteCaption() { msgs_.SetCaption(Title(settings_, SiteNo())); }

int TfmRVXMain::SiteNo() const { return database_ ? database_->SiteNo() : 0; }

/// A failure leaves no database behind, so the next cycle tries again.
void TfmRVXMain::ConnectSite() {
  database_ = SiteDatabase::ConnectToProject(*gf_, settings_, Sink());
  SetSiteCaption();
  if (settings_.IsDirectDBPost) CheckForDirectDBTables(database_->dbm());
}

/// The name is set first, because switching the trace on empties its file, which at the start is also the log.
void TfmRVXMain::StartTraceFile(const std::string& name) {
  gf_->DoDebug.filename = (folders_.trace / name).string();
  gf_->DoDebug.SetActive(settings_.trace);
}

void TfmRVXMain::RunStages() {
  const TransferContext context{.settings = settings_,
                                .folders = folders_,
                                .store = server_->store(),
                                .service = server_->service(),
                                .tables = database_->tables(),
                                .site_no = SiteNo(),
                                .site_width = gf_->LenMaxSiteNo,
                                .memory = transfers_,
                                .AddMsg = Sink()};
  if (settings_.Sends()) RunSendStage(context);
  if (settings_.Receives()) RunReceiveStage(context);
}

void TfmRVXMain::ReportFailedCycle(const std::string& message) {
  AddMsg(message);
  if (settings_.qrmulsite || !Contains(message, "Access violation ")) return;
  RVXTimeOut = kForcedEndingTimeOut;
  if (ForceHang) ForceHang();
}

MessageSink TfmRVXMain::Sink() {
  return [this](const std::string& text) { AddMsg(text); };
}

}  // namespace rvx
