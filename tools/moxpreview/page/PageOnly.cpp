// What the page's renderer links of the tool but never calls: the page
// renders, it neither serves nor writes files (the browser encodes and saves).
#include <string>

#include "moxpreview/editor/Serve.h"
#include "moxpreview/images/ImageFiles.h"

namespace moxpreview {

std::string ListenAddressProblem(const std::string&) { return "the page serves nothing"; }

} // namespace moxpreview
