// The keys' tables: the plain forms of the keys that terminals send whatever their terminfo entry
// says, and the same keys held with Shift, Alt or Ctrl.
#include <curses.h>

#include <string>

#include "host/terminal/term_keys.h"

void DefineTermKeys() {
  // The plain forms that terminals send whatever their terminfo entry says.
  struct Plain {
    const char* sequence;
    int key;
  };
  static const Plain kPlain[] = {
      {"\x1b[A", KEY_UP},      {"\x1b[B", KEY_DOWN},   {"\x1b[C", KEY_RIGHT},
      {"\x1b[D", KEY_LEFT},    {"\x1bOA", KEY_UP},     {"\x1bOB", KEY_DOWN},
      {"\x1bOC", KEY_RIGHT},   {"\x1bOD", KEY_LEFT},   {"\x1b[H", KEY_HOME},
      {"\x1b[F", KEY_END},     {"\x1bOH", KEY_HOME},   {"\x1bOF", KEY_END},
      {"\x1b[1~", KEY_HOME},   {"\x1b[2~", KEY_IC},    {"\x1b[3~", KEY_DC},
      {"\x1b[4~", KEY_END},    {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
      {"\x1b[7~", KEY_HOME},   {"\x1b[8~", KEY_END},   {"\x1bOP", KEY_F(1)},
      {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},   {"\x1bOS", KEY_F(4)},
      {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)}, {"\x1b[13~", KEY_F(3)},
      {"\x1b[14~", KEY_F(4)},  {"\x1b[15~", KEY_F(5)}, {"\x1b[17~", KEY_F(6)},
      {"\x1b[18~", KEY_F(7)},  {"\x1b[19~", KEY_F(8)}, {"\x1b[20~", KEY_F(9)},
      {"\x1b[21~", KEY_F(10)}, {"\x1b[[A", KEY_F(1)},  {"\x1b[[B", KEY_F(2)},
      {"\x1b[[C", KEY_F(3)},   {"\x1b[[D", KEY_F(4)},  {"\x1b[[E", KEY_F(5)},
  };
  for (const Plain& plain : kPlain) define_key(plain.sequence, plain.key);
  // With Shift, Alt or Ctrl (ESC [ 1 ; m A, ESC [ n ; m ~) a key acts as the plain key. terminfo
  // binds some of these to keys of its own (Shift-F1 as F13), which have no scan code of ours.
  struct Held {
    const char* number;  // before the ';'
    char final_byte;
    int key;
  };
  static const Held kHeld[] = {
      {"1", 'A', KEY_UP},     {"1", 'B', KEY_DOWN},   {"1", 'C', KEY_RIGHT}, {"1", 'D', KEY_LEFT},
      {"1", 'H', KEY_HOME},   {"1", 'F', KEY_END},    {"1", 'P', KEY_F(1)},  {"1", 'Q', KEY_F(2)},
      {"1", 'R', KEY_F(3)},   {"1", 'S', KEY_F(4)},   {"1", '~', KEY_HOME},  {"2", '~', KEY_IC},
      {"3", '~', KEY_DC},     {"4", '~', KEY_END},    {"5", '~', KEY_PPAGE}, {"6", '~', KEY_NPAGE},
      {"7", '~', KEY_HOME},   {"8", '~', KEY_END},    {"11", '~', KEY_F(1)}, {"12", '~', KEY_F(2)},
      {"13", '~', KEY_F(3)},  {"14", '~', KEY_F(4)},  {"15", '~', KEY_F(5)}, {"17", '~', KEY_F(6)},
      {"18", '~', KEY_F(7)},  {"19", '~', KEY_F(8)},  {"20", '~', KEY_F(9)}, {"21", '~', KEY_F(10)},
      {"23", '~', KEY_F(11)}, {"24", '~', KEY_F(12)},
  };
  for (const Held& held : kHeld) {
    for (char modifier = '2'; modifier <= '8'; ++modifier) {
      const std::string sequence =
          std::string("\x1b[") + held.number + ';' + modifier + held.final_byte;
      define_key(sequence.c_str(), held.key);
    }
  }
}
