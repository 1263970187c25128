function message = convreduce_message(boundary)
  % What convReduce says of BOUNDARY as its 'Boundary', without the
  % function's name that Octave puts in front.
  try
    convReduce(0, 1, 'Boundary', boundary);
    message = '';
  catch err
    message = regexprep(err.message, '^convReduce: *', '');
  end
end
