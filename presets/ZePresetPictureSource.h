// ZePresetPictureSource: what a preset object offers when a preset list shows a picture of each preset.
#pragma once

class ZeControl;
class ZeImage;
class ZeXMLElement;

/// A second base of preset objects that draw a picture of a stored preset's content (answering true
/// to ZePresetObject::HasContentPreview): the preset browser puts the picture beside the name,
/// or in its place.
class ZePresetPictureSource
{
public:
    virtual ~ZePresetPictureSource() = default;
    /// The preset's picture for the window, owned by the caller; null for none. A preset that
    /// cannot be read raises the reader's ZeException.
    virtual ZeImage* CreatePresetPicture(ZeXMLElement& preset, ZeControl* window) = 0;
    /// Whether the picture stands for the preset alone: the entry then shows it, framed by one
    /// pixel each side, instead of the name (a preset without a picture keeps its name).
    virtual bool PictureReplacesName() const { return false; }
};
