/*
 * Defines the one shared instance of each settings struct, zero until filled.
 */
#include "settings/settings.h"

namespace settings {

Options options;
GraphicsSettings graphics;

}  // namespace settings
