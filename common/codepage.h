#pragma once
// Code pages of the data files and of the two editions.
// Code page 866 (DOS Cyrillic) is the byte form of every data file; code page 1251 (Windows
// Cyrillic) is what the desktop edition holds in memory. One byte is one character in both.

#include <cstdint>
#include <string>
#include <string_view>

namespace klio::cp {

// The Unicode code point of one byte. Bytes below 0x80 are ASCII in both pages.
char32_t cp866ToUnicode(std::uint8_t byte);
char32_t cp1251ToUnicode(std::uint8_t byte);

// The byte for a code point, or '?' where the page cannot hold it.
std::uint8_t unicodeToCp866(char32_t cp);
std::uint8_t unicodeToCp1251(char32_t cp);

// Whole texts. Invalid UTF-8 sequences decode as U+FFFD and so encode as '?'.
std::string cp866ToUtf8(std::string_view bytes);
std::string utf8ToCp866(std::string_view utf8);
std::string cp1251ToUtf8(std::string_view bytes);
std::string utf8ToCp1251(std::string_view utf8);

// The OEM/ANSI pair: the desktop edition converts at every file boundary.
std::string cp1251ToCp866(std::string_view bytes);
std::string cp866ToCp1251(std::string_view bytes);
void cp1251ToCp866InPlace(char* data, std::size_t size);
void cp866ToCp1251InPlace(char* data, std::size_t size);

// Upper case of one letter. 866: a..z and а..я (а..п 0xA0..0xAF, р..я 0xE0..0xEF) and ё 0xF1.
// 1251: a..z and every small letter whose capital the page holds (а..я, ё, є, ї, і, ў, ґ, ђ, ѓ,
// љ, њ, ќ, ћ, џ, ј, ѕ). Every other byte stays as it is.
std::uint8_t upper866(std::uint8_t byte);
std::uint8_t upper1251(std::uint8_t byte);

// UTF-8 helpers shared by the converters and by the terminal backend.
void appendUtf8(std::string& out, char32_t cp);
// Decodes one code point starting at text[pos] and advances pos; U+FFFD on a bad sequence.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace klio::cp
