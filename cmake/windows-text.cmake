# Turns a text file into one that Windows Notepad shows as it is: CR LF line
# ends, and for UTF-8 text with characters beyond ASCII a byte-order mark.
#   cmake -DIN=README.ja.md -DOUT=README.ja.txt -DBOM=ON -P windows-text.cmake
file(READ "${IN}" content)
string(REPLACE "\r\n" "\n" content "${content}")
string(REPLACE "\n" "\r\n" content "${content}")
if(BOM)
  string(ASCII 239 187 191 bom)
  set(content "${bom}${content}")
endif()
file(WRITE "${OUT}" "${content}")
