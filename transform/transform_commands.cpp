/*
 * Defines both commands with empty bodies, so calling them changes nothing.
 */
#include "transform/transform_commands.h"

namespace transform {

void transform_command(std::int16_t) {}
void correlation_command() {}

}  // namespace transform
