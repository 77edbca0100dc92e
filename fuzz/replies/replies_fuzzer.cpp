// A reply of the web service, through each of its readers.

#include "agent/store/name_list.h"
#include "agent/store/web_reply.h"
#include "fuzz.h"
#include "platform/xml.h"

void rvx::Fuzz(std::string_view input) {
  if (input.empty()) return;
  const std::string_view reply = input.substr(1);
  if (input.front() == 's') {
    XmlDocument::Parse(StatusResultOf(reply));
  } else if (input.front() == 'l') {
    SplitNames(MemberOfReply(reply, "files").value_or(""));
  } else {
    File file("download", File::Mode::Create);
    SaveFileOfReply(reply, file);
  }
}
