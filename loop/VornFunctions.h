// Everything of the loop layer in one include.
#pragma once

#include "loop/Lacet.h"
#include "loop/Messages.h"
#include "loop/Trace.h"

#if __has_include("loop/LacetAleatoire.h")
#include "loop/LacetAleatoire.h"
#endif
#if __has_include("loop/LacetFile.h")
#include "loop/LacetFile.h"
#endif
#if __has_include("loop/LacetCarre.h")
#include "loop/LacetCarre.h"
#endif
