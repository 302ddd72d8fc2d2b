/*
 * Reads network mode from the environment: any non-empty LIMKOS turns it on.
 */
#include "state/network_mode.h"

#include "platform/environment.h"

Text GetEnvValue(std::string_view name) {
  return Text(std::string_view(EnvironmentValue(name)));
}

bool NetworkMode() {
  return !GetEnvValue("LIMKOS").empty();
}
