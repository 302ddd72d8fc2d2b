// The tools' words: every message in English for the command line, and in Hebrew for the teachers'
// workshop in the web page, which runs this same code.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

enum class ToolLanguage { kEnglish, kHebrew };

// English unless the workshop asks for Hebrew; the tools never change it.
void SetToolLanguage(ToolLanguage language);
ToolLanguage CurrentToolLanguage();

// The message in the language in force, with %1 to %9 replaced by the arguments in order.
std::string Say(std::string_view english, std::string_view hebrew,
                std::initializer_list<std::string_view> args = {});
