// `zorvik --lsp`: the language server on standard input and output, with
// an application object of its own and no window.
#pragma once

inline constexpr char LspOption[] = "--lsp";

int lspMain(int argc, char* argv[]);
