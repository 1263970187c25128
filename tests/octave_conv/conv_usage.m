% convReduce() and convExpand() without arguments print their usage: the
% help block of the .m file of the same name beside the module, which is
% also what `help` shows.  Every help block, colDots' too, starts with an H1
% line (the name, two blanks, a one-line purpose) and its example runs as
% printed.  Octave runs the build the environment names.
1;

% The leading comment lines of an .m file, each without the % and one blank.
function text = help_block(path)
  text = '';
  fid = fopen(path, 'r');
  line = fgetl(fid);
  while ischar(line) && strncmp(line, '%', 1)
    line = line(2:end);
    if strncmp(line, ' ', 1)
      line = line(2:end);
    end
    text = [text line char(10)];
    line = fgetl(fid);
  end
  fclose(fid);
end

% The first run of indented lines after the line that starts with
% "Example" in text.
function code = example_lines(text)
  code = {};
  lines = strsplit(text, char(10));
  at = find(strncmp(lines, 'Example', 7), 1);
  for n = at + 1:numel(lines)
    if strncmp(lines{n}, '  ', 2)
      code{end + 1} = strtrim(lines{n});
    elseif ~isempty(code)
      break;
    end
  end
end

% Runs the lines in a function of its own, so that they see none of this
% script's variables; returns the error message, or "".
function message = run_example(code)
  message = '';
  try
    evalc(strjoin(code, char(10)));
  catch err
    message = err.message;
  end
end

failures = {};
for name = {'colDots', 'convReduce', 'convExpand'}
  [folder, ~, ~] = fileparts(which(name{1}));
  text = help_block(fullfile(folder, [name{1} '.m']));
  first = strsplit(text, char(10));
  first = first{1};
  if isempty(regexp(first, ['^' name{1} '  [A-Z][^ ].{10,70}$'], 'once'))
    failures{end + 1} = sprintf('%s.m does not start with an H1 line: ''%s''', name{1}, first);
  end
  code = example_lines(text);
  if numel(code) < 2
    failures{end + 1} = sprintf('%s.m has no example', name{1});
  end
  message = run_example(code);
  if ~isempty(message)
    failures{end + 1} = sprintf('the example of %s.m fails: %s', name{1}, message);
  end
end

% The build Octave must pick: .oct (native) where it exists, else .mex.
build = getenv('MEXCONV_EXPECTED_BUILD');
if isempty(build)
  build = 'mex';
end
for name = {'colDots', 'convReduce', 'convExpand'}
  module = which(name{1});
  [~, ~, ext] = fileparts(module);
  if ~strcmp(ext, ['.' build])
    failures{end + 1} = sprintf('%s resolves to %s, not to the .%s build', name{1}, module, build);
  end
end
for name = {'convReduce', 'convExpand'}
  folder = fileparts(which(name{1}));
  expected = help_block(fullfile(folder, [name{1} '.m']));
  if numel(expected) < 500
    failures{end + 1} = sprintf('%s.m has no help block', name{1});
  end
  printed = evalc(name{1});
  if ~strcmp(printed, expected)
    failures{end + 1} = sprintf('%s() prints something else than the help block of %s.m', ...
                                name{1}, name{1});
  end
  shown = get_help_text(name{1});
  if isempty(strfind(strrep(shown, [char(10) ' '], char(10)), expected(1:200)))
    failures{end + 1} = sprintf('help %s does not show the help block', name{1});
  end
end
finish_checks(failures);
