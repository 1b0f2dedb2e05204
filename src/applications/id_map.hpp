#pragma once
// Maps keyed by an unsigned id (window ids, process ids) are written as
// objects keyed by the id's decimal text; the shared codec does that.

#include "common/codec.hpp"
