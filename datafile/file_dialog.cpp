#include "datafile/file_dialog.h"

// Stand-in until the file selection dialogue is in place.
namespace datafile {

FileChoice select_file() { return FileChoice{"", 1}; }

}  // namespace datafile
