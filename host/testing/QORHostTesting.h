/// \file
/// Test support of the host stand-in: hooks that tests use to observe and steer
/// the host. Not part of the platform contract.
#pragma once

#include "host/testing/ObjectModelTesting.h"
#include "host/testing/ServicesTesting.h"
