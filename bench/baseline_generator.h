#pragma once

#include <chrono>
#include <span>

#include "core/rules/tokens.h"

// The generation loop written the straightforward way, the yardstick of the real one: a linear
// uniqueness scan over the accepted games and the text evaluation of every candidate. It takes
// the same arguments, draws the same numbers and logs the same lines as
// OperationGenerator::CreateOperations, so both make the same list.
GameListPtr BaselineCreateOperations(int numNumbers, int numOperators, int minValue, int maxValue,
                                     int maxResultValue, std::chrono::duration<double> stallTimeout,
                                     int totalOperations, int level,
                                     std::span<const OPERATOR> disponibili);
