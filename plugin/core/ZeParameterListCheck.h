// ZeParameterListCheck: the developers' check that a new version keeps every automatable parameter
// at the host index it had, against a stored list of the previous version.
#pragma once

#include "core/text/ZeString.h"

class ZeAudioPluginBase;

/// Writes "parameters.txt" and "parameters_sorted.txt" (the host list and its ids sorted ignoring
/// case) to the temporary folder, then compares the list with the plug-in's stored list in folder
/// (name + ".txt"; made by the first check and kept), writing name + ".txt.new" and
/// name + ".txt.new.compare". An old index that now finds another parameter is an error (at most
/// 16 are written) and shows "Automation backward compatibility problems in " + the name. A file
/// that cannot be written or read ends the step it stopped (the plain lists, the comparison loop,
/// or the whole comparison) without a report, and never throws; the plug-in is not changed but
/// for its parameter replacement log.
void ZeCheckParameterList(ZeAudioPluginBase& plugin, const ZeString& name, const ZeString& folder);
