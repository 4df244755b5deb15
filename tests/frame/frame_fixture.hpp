// The frame tests run in the shared test node.
#pragma once

#include "doubles/node.hpp"
