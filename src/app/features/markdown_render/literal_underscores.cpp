#include "app/features/markdown_render/literal_underscores.h"

#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdint>

namespace {

// The inline parser hands every "_" closer that found an opener here instead
// of making emphasis of the two. Nothing is made: the closer loses its
// closing side (and leaves the stack when it cannot open either), so both
// stay text. Dropping each used closer keeps later searches short.
delimiter* neverClose(cmark_syntax_extension*, cmark_parser*, cmark_inline_parser* inlines,
                      delimiter*, delimiter* closer)
{
    delimiter* next = closer->next;
    if (closer->can_open)
        closer->can_close = 0;
    else
        cmark_inline_parser_remove_delimiter(inlines, closer);
    return next;
}

// "_" reaches the parser's own delimiter scan before any extension, so this
// one reads no text itself; cmark-gfm still asks every inline extension
// about the other characters it stops at.
cmark_node* matchNothing(cmark_syntax_extension*, cmark_parser*, cmark_node*, unsigned char,
                         cmark_inline_parser*)
{
    return nullptr;
}

cmark_parser* restorer()
{
    // A parser with this extension alone, to hand its character back.
    static cmark_parser* const parser = [] {
        cmark_parser* made = cmark_parser_new(CMARK_OPT_DEFAULT);
        cmark_parser_attach_syntax_extension(made, LiteralUnderscores::extension());
        return made;
    }();
    return parser;
}

} // namespace

namespace LiteralUnderscores {

cmark_syntax_extension* extension()
{
    static cmark_syntax_extension* const made = [] {
        cmark_syntax_extension* ext = cmark_syntax_extension_new("penmoor_literal_underscores");
        cmark_llist* chars = cmark_llist_append(cmark_get_default_mem_allocator(), nullptr,
                                                reinterpret_cast<void*>(std::uintptr_t('_')));
        cmark_syntax_extension_set_special_inline_chars(ext, chars);
        cmark_syntax_extension_set_match_inline_func(ext, matchNothing);
        cmark_syntax_extension_set_inline_from_delim_func(ext, neverClose);
        return ext;
    }();
    return made;
}

void parseFinished()
{
    cmark_manage_extensions_special_characters(restorer(), 1);
}

} // namespace LiteralUnderscores
