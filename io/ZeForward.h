// Forward declarations of the stream, file and XML types.
#pragma once

class ZeStream;
class ZeMemoryStream;
class ZeFileStream;
