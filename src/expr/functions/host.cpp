// The functions that only a host program can carry out. Without its handler they do nothing.

#include "expr/evaluator.h"
#include "expr/functions/bodies.h"

namespace rvx::builtin {

std::string SQLPost(const FunctionCall& call) {
  const TOnSQLPost& handler = call.eval.OnSQLPost;
  return handler ? handler(call.Text(0), call.Text(1), call.Text(2), call.Text(3), call.Text(4)) : "";
}

std::string PostFromIview(const FunctionCall& call) {
  const TOnPostFromIview& handler = call.eval.OnPostFromIview;
  return handler ? handler(call.Text(0), call.Text(1), call.Text(2), call.Text(3)) : "";
}

std::string DownloadAttachment(const FunctionCall& call) {
  const TOnDownLoadAttachment& handler = call.eval.OnDownLoadAttachment;
  if (handler) handler(call.Text(0), call.Text(1), call.Text(2), call.Text(3));
  return "";
}

}  // namespace rvx::builtin
