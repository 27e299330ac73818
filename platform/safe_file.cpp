#include "platform/safe_file.h"

// Stand-in until safe replacement is in place.
namespace platform {

SafeWriteResult replace_file(const std::string&, std::string_view) { return {}; }

}  // namespace platform
