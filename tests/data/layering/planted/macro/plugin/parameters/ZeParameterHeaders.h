// The headers the parameters' files name by macro: the second through the first.
#pragma once

#define ZE_DIALOG_HEADER <dialogs/ZeDialog.h>
#define ZE_STORE_DIALOG ZE_DIALOG_HEADER
