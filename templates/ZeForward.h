// Forward declarations of the template controls and their collections.
#pragma once

class ZeTemplateButton;
class ZeTemplateCollection;
class ZeTemplateImage;
class ZeTemplateKnob;
class ZeTemplateRuntime;
class ZeTemplateSlider;
class ZeTemplateTextButton;
class ZeTemplateTextProvider;
class ZeTextTemplate;
struct ZeKnobTemplateItem;
struct ZeTemplateItem;
