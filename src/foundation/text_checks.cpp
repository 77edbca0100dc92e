#include "foundation/text_checks.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/strings.h"

namespace rvx {
namespace {

constexpr std::string_view kKeywords =
    ";add;alter;and;any;as;asc;audit;between;by;char;check;cluster;column;comment;compress;connect;create;current;"
    "date;decimal;default;delete;desc;distinct;drop;else;exclusive;exists;file;float;for;from;grant;group;having;"
    "identified;immediate;in;increment;index;initial;insert;integer;intersect;into;is;level;like;lock;long;"
    "maxextents;minus;mode;modify;noaudit;nocompress;not;nowait;null;number;of;offline;option;or;order;pctfree;"
    "prior;privileges;public;raw;rename;resource;revoke;row;rowid;rowlabel;rownum;rows;select;session;set;share;"
    "size;smallint;start;successful;synonym;sysdate;table;then;to;trigger;uid;union;unique;user;validate;values;"
    "varchar;varchar2;view;whenever;where;with;update;field;tab;database;value;joint;password;no;fieldchanged;"
    "getrcell;upper;lower;dtoc;ctod;rnd;round;stuff;iif;amtword;val;str;substr;convert;revconvert;encode;decode;"
    "hashchar;mandy;dayselapsed;timeelapsed;addtotime;addtodate;addtomonth;isemptyvalue;lastdayofmonth;validencodedate;"
    "eval;isempty;abs;makedate;formatdatetime;time;dayofdate;monthofdate;yearofdate;gen_id;total;sum;getmax;getvalue;"
    "getid;getrow;getrowcount;getcostrate;getadjustedamount;sumtill;getcell;getinteger;power;createdby;createdon;"
    "qrnceil;qrnfloor;days360;data;";

constexpr std::string_view kSystemVariables =
    ";username;recordid;finyrst;finyred;afinyrst;afinyred;usergroup;usergroupno;activerow;_maincurr;rolename;"
    "responsibilities;siteno;wf_applevel;wf_status;qrn_language;qrn_multilanguage;qrn_timezone;qrn_datemode;"
    "qrn_service;";

constexpr std::string_view kDefaultFields =
    ";cancel;sourceid;mapname;username;modifiedon;createdby;createdon;wkid;app_level;app_desc;app_slevel;"
    "cancelremarks;wfroles;";

struct WorkflowStatus {
  int code;
  std::string_view name;
};

/// The first name of a code is the one that is shown.
constexpr WorkflowStatus kWorkflowStatuses[] = {{0, "Created"}, {1, "Approved"}, {2, "Review"}, {3, "Return"},
                                                {4, "Approve"}, {5, "Rejected"}, {5, "Reject"}, {9, "Orphan"}};

bool IsListed(std::string_view words, std::string_view name) {
  return !Contains(name, ";") && Contains(words, fmt::format(";{};", LowerCase(name)));
}

}  // namespace

bool IsAlphaNumeric(std::string_view text) { return IsAlphaNumeric(text, "abcdefghijklmnopqrstuvwxyz0123456789_"); }

bool IsAlphaNumeric(std::string_view text, std::string_view allowed) {
  return DecodeUtf8(LowerCase(TrimView(text))).find_first_not_of(DecodeUtf8(allowed)) == std::u32string::npos;
}

bool AlphaNumericCheck(std::string_view text) {
  return IsAlphaNumeric(text) && std::ranges::any_of(text, IsDigit) && !IsDigits(TrimView(text));
}

bool IsValidEmailid(std::string_view address) {
  constexpr std::string_view kAllowed = "abcdefghijklmnopqrstuvwxyz0123456789-_.";
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || Contains(address, "..")) return false;
  const std::string_view domain = address.substr(at + 1);
  const bool dots_are_inside = domain.size() > 3 && !domain.starts_with('.') && domain.rfind('.') < domain.size() - 2;
  return dots_are_inside && IsAlphaNumeric(address.substr(0, at), kAllowed) && IsAlphaNumeric(domain, kAllowed);
}

std::string isValidName(std::string_view name) {
  if (Contains(name, " ")) return "Space not allowed.";
  if (!IsAlphaNumeric(ReplaceAll(name, ".", "n"))) return "Special characters not allowed.";
  if (!name.empty() && IsDigit(name.front())) return "Should not begin with number.";
  return {};
}

std::string isValidName(std::string_view name, int allowed_length) {
  std::string objection = isValidName(name);
  if (!objection.empty() || std::ssize(name) <= allowed_length) return objection;
  return fmt::format("Should not allow more than {} characters", allowed_length);
}

bool IsKeyword(std::string_view name) { return IsListed(kKeywords, name); }

bool IsSysVar(std::string_view name) { return IsListed(kSystemVariables, name); }

bool IsDefaultFldName(std::string_view name) { return IsListed(kDefaultFields, name); }

std::string GetWFString(int code) {
  const auto status = std::ranges::find(kWorkflowStatuses, code, &WorkflowStatus::code);
  return std::string(status == std::end(kWorkflowStatuses) ? "" : status->name);
}

int GetWFInt(std::string_view name) {
  for (const WorkflowStatus& status : kWorkflowStatuses) {
    if (SameText(status.name, name)) return status.code;
  }
  return -2;
}

}  // namespace rvx
