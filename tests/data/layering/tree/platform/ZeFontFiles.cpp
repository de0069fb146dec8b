// FreeType names its headers by macros that <ft2build.h> defines: system headers, not the tree's.
#include <ft2build.h>
#include FT_FREETYPE_H

// An include through a macro this file defines is checked like any other.
#define ZE_VALUE_HEADER "core/ZeValue.h"
#include ZE_VALUE_HEADER
