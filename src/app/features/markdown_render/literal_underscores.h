#pragma once

struct cmark_syntax_extension;
struct cmark_parser;

// Underscores that never make emphasis, while the parser reads the page as
// written: an escaped "\_", a "___" rule, code, links and autolinked
// addresses keep their usual meaning. The extension takes over cmark-gfm's
// matching of "_" delimiters: a run of underscores may open emphasis but
// never closes it, so it stays text, and "*" emphasis around it forms as if
// it were any other character.
namespace LiteralUnderscores {

// The extension to attach to a parser; made once, kept for the whole run.
cmark_syntax_extension* extension();

// cmark-gfm takes every attached extension's characters out of its one,
// process-wide table of special characters when a parse ends, and "_" is
// one of its own: call this after cmark_parser_finish so that any parser
// read later still sees underscore emphasis.
void parseFinished();

} // namespace LiteralUnderscores
