# Writes the test style "Ember" beside the staged Charcoal definition (so that it finds the same
# message bitmaps and looks): Charcoal with serif faces, texts as written (no upper case) and its own
# colours (which the plug-in's colour scheme may override), so that a series in two styles shows two
# different pictures. Run with -DIN=<Charcoal.xml> -DOUT=<Ember.xml>.
file(READ "${IN}" style)
string(REPLACE "MainColor0=\"2B2D31FF\"" "MainColor0=\"E9E4DAFF\"" style "${style}")
string(REPLACE "MainColor1=\"3C3F45FF\"" "MainColor1=\"D6CFC2FF\"" style "${style}")
string(REPLACE "MainColor2=\"E6E8EBFF\"" "MainColor2=\"202124FF\"" style "${style}")
string(REPLACE "MainColor3=\"F08A24FF\"" "MainColor3=\"2C6FD6FF\"" style "${style}")
string(REPLACE "<face name=\"Roboto\"" "<face name=\"DejaVu Serif\"" style "${style}")
string(REPLACE "EnableUpperCase=\"1\"" "EnableUpperCase=\"0\"" style "${style}")
string(FIND "${style}" "EnableUpperCase=\"0\"" found)
if(found EQUAL -1)
    message(FATAL_ERROR "The Charcoal colours to replace were not found in ${IN}.")
endif()
file(WRITE "${OUT}" "${style}")
