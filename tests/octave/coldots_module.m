% The colDots that Octave calls is the build the folder must give: the
% native octave/colDots.oct where it is built, else the MEX file
% colDots.mex (octave/ or octave-mex/), MEXCONV_EXPECTED_BUILD saying which.
% The folder's colDots.mex is the packaged module itself, with the very bytes
% of modules/colDots.mexa64.
1;

function bytes = file_bytes(path)
  fid = fopen(path, 'r');
  if fid < 0
    bytes = [];
    return;
  end
  bytes = fread(fid, Inf, 'uint8=>uint8');
  fclose(fid);
end

build = getenv('MEXCONV_EXPECTED_BUILD');
if isempty(build)
  build = 'mex';
end

failures = {};
found = which('colDots');
[folder, name, ext] = fileparts(found);
if exist('colDots') ~= 3 || ~strcmp([name ext], ['colDots.' build])
  failures{end + 1} = sprintf('colDots resolves to ''%s'', not to colDots.%s', found, build);
end
staged = fullfile(folder, 'colDots.mex');
packaged = fullfile(folder, '..', 'modules', 'colDots.mexa64');
bytes = file_bytes(staged);
if isempty(bytes) || ~isequal(bytes, file_bytes(packaged))
  failures{end + 1} = sprintf('%s is not the packaged %s', staged, packaged);
end

finish_checks(failures);
