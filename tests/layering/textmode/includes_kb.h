#pragma once
// Never compiled: an edition header that reaches past app/, which the layering check refuses.

#include "kb/catalogue.h"
