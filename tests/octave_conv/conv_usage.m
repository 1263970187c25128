% convReduce() and convExpand() without arguments print their usage: the
% help block of the .m file of the same name beside the module, which is
% also what `help` shows.  Octave runs the build the environment names.
1;

% The leading comment lines of an .m file, each without the % and one blank.
function text = help_block(path)
  text = "";
  fid = fopen(path, "r");
  line = fgetl(fid);
  while ischar(line) && strncmp(line, "%", 1)
    line = line(2:end);
    if strncmp(line, " ", 1)
      line = line(2:end);
    end
    text = [text line "\n"];
    line = fgetl(fid);
  end
  fclose(fid);
end

failures = {};
% The build Octave must pick: .oct (native) where it exists, else .mex.
build = getenv("MEXCONV_EXPECTED_BUILD");
if isempty(build)
  build = "mex";
end
for name = {"convReduce", "convExpand"}
  module = which(name{1});
  [folder, ~, ext] = fileparts(module);
  if !strcmp(ext, ["." build])
    failures{end + 1} = sprintf("%s resolves to %s, not to the .%s build", name{1}, module, build);
  end
  expected = help_block(fullfile(folder, [name{1} ".m"]));
  if numel(expected) < 500
    failures{end + 1} = sprintf("%s.m has no help block", name{1});
  end
  printed = evalc(name{1});
  if !strcmp(printed, expected)
    failures{end + 1} = sprintf("%s() prints something else than the help block of %s.m", ...
                                name{1}, name{1});
  end
  shown = get_help_text(name{1});
  if isempty(strfind(strrep(shown, "\n ", "\n"), expected(1:200)))
    failures{end + 1} = sprintf("help %s does not show the help block", name{1});
  end
end
finish_checks(failures);
