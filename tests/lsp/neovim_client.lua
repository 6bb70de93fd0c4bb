-- Neovim's own language client (0.7) drives `zorvik --lsp` over a program
-- with a mistake, as a user of Neovim would have it: the client started
-- and attached to the buffer, then the diagnostic, a completion, a hover,
-- a declaration, the quick fix applied through the client's own edit, the
-- diagnostic gone after that edit, and the server shut down.
--
--   nvim --headless -u NONE -c "luafile neovim_client.lua"
--
-- with ZORVIK_EXECUTABLE, ZORVIK_PROGRAM and ZORVIK_REPORT in the
-- environment. Each step adds a line "ok ..." or "FAIL ..." to the report;
-- Neovim exits 0 when all passed, 1 otherwise.
local zorvik = os.getenv('ZORVIK_EXECUTABLE')
local program = os.getenv('ZORVIK_PROGRAM')
local report = os.getenv('ZORVIK_REPORT')
local lines = {}
local failed = false
local Wait = 30000

-- What a step found is told when it failed.
local function expect(what, ok, detail)
  table.insert(lines, ok and ('ok ' .. what) or ('FAIL ' .. what .. ': ' .. tostring(detail)))
  if not ok then
    failed = true
  end
  return ok
end

local function finish()
  local f = io.open(report, 'w')
  f:write(table.concat(lines, '\n') .. '\n')
  f:close()
  vim.cmd(failed and 'cquit 1' or 'qall!')
end

local function steps()
  vim.cmd('edit ' .. vim.fn.fnameescape(program))
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({
    name = 'zorvik',
    cmd = { zorvik, '--lsp' },
    root_dir = vim.fn.fnamemodify(program, ':h'),
  })
  if not expect('client started', id ~= nil) then
    return
  end
  expect('client attached', vim.lsp.buf_attach_client(buf, id))
  local client = vim.lsp.get_client_by_id(id)
  local function errors()
    return vim.diagnostic.get(buf, { severity = vim.diagnostic.severity.ERROR })
  end
  local function request(method, params)
    local answer, err = client.request_sync(method, params, Wait, buf)
    if not answer then
      return nil, err
    end
    return answer.result, answer.err
  end
  local function at(line, character)
    return { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = line, character = character } }
  end

  -- a68g finds the missing ; before line 5 and marks line 5's print.
  if not expect('diagnostic published', vim.wait(Wait, function() return #errors() > 0 end, 20)) then
    return
  end
  local d = errors()[1]
  expect('diagnostic place', d.lnum == 4 and d.col == 2, d.lnum .. ':' .. d.col)
  expect('diagnostic message', d.message == 'possibly a missing or erroneous separator nearby.', d.message)
  -- Its hint's spot: the end of line 4, after its non-ASCII text, which
  -- the server counts in UTF-16 units and Neovim's diagnostics in bytes.
  local line4 = vim.api.nvim_buf_get_lines(buf, 3, 4, true)[1]
  local hints = vim.diagnostic.get(buf, { severity = vim.diagnostic.severity.HINT })
  expect('hint at its spot', #hints == 1 and hints[1].lnum == 3 and hints[1].col == #line4,
         #hints == 1 and (hints[1].lnum .. ':' .. hints[1].col) or #hints)

  local completion = request('textDocument/completion', at(4, 18))
  local items = completion and (completion.items or completion) or {}
  expect('completion offers the program\'s name first', items[1] and items[1].label == 'count'
         and items[1].detail == 'REF INT', items[1] and (items[1].label .. ' ' .. tostring(items[1].detail)))

  local hover = request('textDocument/hover', at(4, 10))
  local text = hover and hover.contents and (hover.contents.value or hover.contents) or ''
  expect('hover on a procedure', type(text) == 'string' and text:find('PROC (INT) INT twice', 1, true) ~= nil
         and text:find('declared in line 3', 1, true) ~= nil, vim.inspect(text))

  local definition = request('textDocument/definition', at(4, 18))
  local location = definition and (definition.range and definition or definition[1])
  expect('definition', location and location.range.start.line == 1 and location.range.start.character == 6,
         vim.inspect(location))

  local actions = request('textDocument/codeAction', {
    textDocument = { uri = vim.uri_from_bufnr(buf) },
    range = { start = { line = 4, character = 2 }, ['end'] = { line = 4, character = 2 } },
    context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buf, 4) },
  }) or {}
  local fix = actions[1]
  if expect('a quick fix', fix ~= nil and fix.kind == 'quickfix' and fix.edit ~= nil, vim.inspect(actions)) then
    vim.lsp.util.apply_workspace_edit(fix.edit, client.offset_encoding)
    local line = vim.api.nvim_buf_get_lines(buf, 3, 4, true)[1]
    expect('the fix in its place', line == '  print (("Grüße 𝄞", count, new line));', line)
    expect('no diagnostic after the fix', vim.wait(Wait, function() return #vim.diagnostic.get(buf) == 0 end, 20),
           vim.inspect(vim.diagnostic.get(buf)))
  end

  -- Typing after the non-ASCII text reaches the server at the right place:
  -- a name that is not declared is reported where it was typed.
  local fixed = vim.api.nvim_buf_get_lines(buf, 3, 4, true)[1]
  local after = select(2, fixed:find('count,', 1, true))
  vim.api.nvim_buf_set_text(buf, 3, after, 3, after, { ' countx,' })
  local typed = vim.wait(Wait, function()
    local e = errors()
    return #e > 0 and e[1].message:find('countx', 1, true) ~= nil
  end, 20)
  local e = errors()[1]
  expect('a diagnostic where the edit went', typed and e.lnum == 3 and e.col == after + 1,
         e and (e.lnum .. ':' .. e.col .. ' ' .. e.message) or 'none')

  client.stop()
  expect('server stopped', vim.wait(Wait, function() return client.is_stopped() end, 20))
end

local ok, err = pcall(steps)
expect('no Lua error', ok, err)
finish()
